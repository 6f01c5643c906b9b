#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A profile file read and written the way the Windows profile functions do,
// because the simulator that shares the file reads it with them: section and
// key names match regardless of letter case, blanks around keys and values
// are trimmed, a value in matching single or double quotes loses the quotes,
// the first of duplicate sections or keys wins, and lines may end in CRLF or
// LF. Lines that are neither a section header nor "key=value" are ignored when
// reading and kept when writing.
//
// Values are byte strings in the file; text crosses this interface as
// Latin-1, so every byte reads back as exactly one character and a character
// beyond Latin-1 is written as '?'.
//
// The file is read once, at the first read, and later reads are answered from
// those bytes, so the values of one start-up come from one state of the file
// however often the simulator rewrites it meanwhile. A write reads the file
// afresh, so changes the simulator made in between are kept, and puts the
// whole file back through a temporary file, so the simulator never sees a
// half-written file; the reads after it see what it wrote.
//
// A file larger than MaxFileSize is neither read nor written: reads give their
// defaults and a write throws, so a runaway file costs neither time nor memory
// and is left exactly as it is.
class IniFile {
public:
    // Real configuration files are a few hundred bytes.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // displayName is how messages name the file, whatever path it lives at.
    IniFile(const QString &path, const QString &displayName);

    QString path() const { return m_path; }
    QString displayName() const { return m_displayName; }

    // The file is there but larger than MaxFileSize.
    bool tooLarge() const;
    // Why a file that is there could not be read, in the system's words
    // ("Permission denied"); a null string when it was read or is missing.
    QString readFailure() const;

    // A missing, unreadable or too large file, a missing section or key gives
    // defaultValue.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // The value as decimal text, or as hexadecimal after a "0x"/"0X" prefix;
    // anything that is not a whole number within int gives defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Replaces the value of the first matching key, or adds the key at the end
    // of the first matching section, or adds the section at the end of the
    // file; the file is created when missing. Every other line keeps its bytes.
    // A write that fails, a full disk included, leaves the file as it was and
    // throws ConfigError("Unable to write to <displayName>") with the reason;
    // so does a path that is there but no regular file (writeFileSafely,
    // store/SafeFile.h).
    void writeString(const QString &section, const QString &key, const QString &value);

    struct Value {
        QString section;
        QString key;
        QString value;
    };
    // The writes of writeString one after another, put on the disk as one
    // file: it takes all of them or, when the write fails, none.
    void writeStrings(const QList<Value> &values);

private:
    enum class State { Unread, Missing, Unreadable, TooLarge, Read };
    struct Contents {
        State state = State::Unread;
        QByteArray data;
        QString failure; // why it is Unreadable
    };

    static Contents load(const QString &path);
    const Contents &contents() const;

    QString m_path;
    QString m_displayName;
    mutable Contents m_contents;
};
