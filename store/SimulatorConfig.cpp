#include "store/SimulatorConfig.h"

#include "model/ProgramIdentity.h"
#include "store/IniFile.h"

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
    const ConfigSettings defaults;
    IniFile ini(path, configDisplayName());
    ini.writeString(General, u"Version"_s, programVersionText());
    ini.writeString(SpriteAmount, u"EffectSprites"_s, QString::number(defaults.EffectSprites));
    ini.writeString(SpriteAmount, u"MechSprites"_s, QString::number(defaults.MechSprites));
    ini.writeString(SpriteAmount, u"GroundSprites"_s, QString::number(defaults.GroundSprites));
    ini.writeString(Directories, u"Sprites"_s, defaults.Sprites);
    ini.writeString(Directories, u"Audio"_s, defaults.Audio);
}

ConfigSettings ReadConfig(const QString &path,
                          const std::function<void(const QString &warning)> &warn)
{
    // A folder of that name is no configuration file; creating one then fails
    // with the usual message instead of reading defaults from nowhere.
    if (!QFileInfo(path).isFile()) {
        warn(configDisplayName() + u" not found, default one created."_s);
        CreateDefaultConfig(path);
    }

    const IniFile ini(path, configDisplayName());
    const ConfigSettings defaults;
    static_assert(IniFile::MaxFileSize == 1024 * 1024, "the warning names the limit");
    if (ini.tooLarge()) {
        warn(configDisplayName() +
             u" is larger than 1 MB and was not read: default settings are used."_s);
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
