#pragma once

#include <QString>

#include <functional>

// The values of the simulator's configuration file. The design tool only makes
// sure the file is there and current; nothing else in it uses these.
struct ConfigSettings {
    int EffectSprites = 5;
    int MechSprites = 4;
    int GroundSprites = 16;
    QString Sprites = QStringLiteral("..\\Sprites\\");
    QString Audio = QStringLiteral("..\\Audio\\Default\\");
};

// How every message names the configuration file: the simulator's own
// relative spelling, which is what the user will look for.
QString configDisplayName();
// "Kalvoran.INI" in the parent of the current working folder (not of the
// program's folder), resolved when called.
QString defaultConfigPath();

// Writes the six default values, all or none; throws ConfigError.
void CreateDefaultConfig(const QString &path);

// Creates the file when it is missing and checks its version, telling the user
// through warn, which must return only after the user has read the warning.
// An existing file is only read, even when its version differs, and only
// once. Whatever keeps the file from being created or read (a folder that may
// not be written, a full disk, a file larger than IniFile::MaxFileSize, one
// that cannot be read) is one warning that names the full path and the
// reason, and the defaults are used: nothing here stops the start-up.
ConfigSettings ReadConfig(const QString &path,
                          const std::function<void(const QString &warning)> &warn);
