#include "store/SimulatorConfig.h"

#include "model/ProgramIdentity.h"
#include "store/DatabaseLocation.h"
#include "store/IniFile.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString General = u"General"_s;
const QString SpriteAmount = u"SpriteAmount"_s;
const QString Directories = u"Directories"_s;

} // namespace

QString configDisplayName()
{
    return u"..\\Kalvoran.INI"_s;
}

QString defaultConfigPath()
{
    QDir folder = QDir::current();
    // At the root the parent is the root itself, as the system resolves "..".
    folder.cdUp();
    return folder.absoluteFilePath(u"Kalvoran.INI"_s);
}

void CreateDefaultConfig(const QString &path)
{
    // One file with all six values, never a file that stopped half-way: the
    // writes are those of writing the values one at a time, in this order.
    const ConfigSettings defaults;
    IniFile(path, configDisplayName())
        .writeStrings({
            {General, u"Version"_s, programVersionText()},
            {SpriteAmount, u"EffectSprites"_s, QString::number(defaults.EffectSprites)},
            {SpriteAmount, u"MechSprites"_s, QString::number(defaults.MechSprites)},
            {SpriteAmount, u"GroundSprites"_s, QString::number(defaults.GroundSprites)},
            {Directories, u"Sprites"_s, defaults.Sprites},
            {Directories, u"Audio"_s, defaults.Audio},
        });
}

ConfigSettings ReadConfig(const QString &path,
                          const std::function<void(const QString &warning)> &warn)
{
    const ConfigSettings defaults;
    // The file is only for the simulator, so a place where it cannot be kept
    // (a folder nobody lets us write in, as /home is for a start from the
    // home folder) costs the settings of this run, never the designs. The
    // relative name alone would not tell the user where to look.
    const QString where = shownFileName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));

    // A folder of that name is no configuration file: creating one fails,
    // and says why, rather than reading defaults from nowhere.
    if (!QFileInfo(path).isFile()) {
        try {
            CreateDefaultConfig(path);
        } catch (const ConfigError &error) {
            warn(u"%1 could not be created at %2: %3; the default settings are used."_s.arg(
                configDisplayName(), where, error.reason()));
            return defaults;
        }
        // Said once it is true.
        warn(configDisplayName() + u" not found, default one created."_s);
    }

    const IniFile ini(path, configDisplayName());
    static_assert(IniFile::MaxFileSize == 1024 * 1024, "the warning names the limit");
    if (ini.tooLarge()) {
        warn(configDisplayName() +
             u" is larger than 1 MB and was not read: default settings are used."_s);
        return defaults;
    }
    // Read as empty, it would only bring a version warning that blames the
    // file's contents.
    if (const QString failure = ini.readFailure(); !failure.isNull()) {
        warn(u"%1 could not be read at %2: %3; the default settings are used."_s.arg(
            configDisplayName(), where, failure));
        return defaults;
    }

    // Text crosses IniFile as Latin-1, one character per byte, so comparing the
    // texts compares the bytes.
    const QString version = ini.readString(General, u"Version"_s, u"0.0"_s);
    if (version != programVersionText()) {
        warn(u"INI file version mismatch detected (INI file is version "_s + version + u")!"_s +
             u'\r' + u"Better have a look at "_s + configDisplayName());
    }

    ConfigSettings settings;
    settings.EffectSprites =
        ini.readInteger(SpriteAmount, u"EffectSprites"_s, defaults.EffectSprites);
    settings.MechSprites = ini.readInteger(SpriteAmount, u"MechSprites"_s, defaults.MechSprites);
    settings.GroundSprites =
        ini.readInteger(SpriteAmount, u"GroundSprites"_s, defaults.GroundSprites);
    settings.Sprites = ini.readString(Directories, u"Sprites"_s, defaults.Sprites);
    settings.Audio = ini.readString(Directories, u"Audio"_s, defaults.Audio);
    return settings;
}
