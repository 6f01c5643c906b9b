#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>

// Writes JSON text into a byte array as it goes, with the bytes
// QJsonDocument::toJson(Compact) gives for the same values: strings escaped
// alike, no spaces. A report of a million designs never holds a document in
// memory this way. Members come out in the order they are written; the
// caller writes them sorted where the output must match a QJsonObject's.
// A member name as JSON text, made once for a name written again and again
// (a report writes the same hundred and more names for every design).
class JsonName {
public:
    explicit JsonName(QStringView name);
    // The name, quoted, and the colon.
    QByteArrayView text() const { return QByteArrayView(m_text).sliced(1); }

private:
    friend class JsonWriter;
    QByteArray m_text;
};

class JsonWriter {
public:
    explicit JsonWriter(QByteArray &out) : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member of the open object.
    void key(QStringView name);
    void key(const JsonName &name);
    void value(QStringView text);
    void value(qint64 number);
    // Named apart from value(): an int would convert to bool as readily as to qint64.
    void boolean(bool truth);
    void null();
    // The shortest text that reads back as the same double; NaN and the
    // infinities have none in JSON, and the caller must not write them.
    void real(double number);

private:
    // The comma the next member or element needs, 0 for none.
    char separator();
    void separate();
    // Writes prefix (0 for none) and bytes.
    void put(char prefix, QByteArrayView bytes);

    QByteArray &m_out;
    // One entry per open object or array: whether it has a member yet.
    QVarLengthArray<bool, 8> m_hasMember;
    bool m_afterKey = false;
};

// Appends text as a JSON string literal, quotes included.
void appendJsonString(QByteArray &out, QStringView text);
