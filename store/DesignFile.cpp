/*
 * Carries designs between database rows and a JSON design file, in both directions. A column
 * description, taken from a live table or from the program's own field list, drives both: it gives
 * the name a value is written under, its position in a table row and what a value read back must
 * look like. The writer opens the JSON when constructed, takes one row per call and completes the
 * file only in finish(). The reader loads the input whole under a size limit, then a single-pass
 * parser checks syntax, header and values without building a JSON tree. A refused file ends in a
 * DesignFileError, so a caller gets its designs complete or not at all.
 */
#include "store/DesignFile.h"

#include "model/DesignFields.h"
#include "store/JsonWriter.h"
#include "store/SqlSupport.h"
#include "store/TableInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Kind = DesignColumn::Kind;

// Modifier fields share the Integer case: a design file makes no difference between the two.
Kind kindOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return Kind::Text;
    case FieldKind::Logical:
        return Kind::Logical;
    case FieldKind::Integer:
    case FieldKind::Modifier:
        break;
    }
    return Kind::Integer;
}

// For columns the program has no field for, the database type decides. Bool is tested first, so it
// becomes Logical whatever isIntegerType() says of it. Types not named here, binary ones among
// them, fall to Text; writeValue() goes by the type of the stored value and refuses what it cannot
// carry.
Kind kindOf(const QMetaType &type)
{
    if (type.id() == QMetaType::Bool)
        return Kind::Logical;
    if (isIntegerType(type.id()))
        return Kind::Integer;
    if (type.id() == QMetaType::Double || type.id() == QMetaType::Float)
        return Kind::Real;
    return Kind::Text;
}

// Gives a null the same type that convert() gives a value of this column, so a bound null and a
// bound value do not differ in type. A logical kept in a number column therefore gets an integer
// null, and only a real boolean column gets a bool null.
QMetaType nullType(const DesignColumn &column)
{
    switch (column.kind) {
    case Kind::Integer:
        return QMetaType::fromType<qlonglong>();
    case Kind::Real:
        return QMetaType::fromType<double>();
    case Kind::Logical:
        return column.booleanType ? QMetaType::fromType<bool>() : QMetaType::fromType<qlonglong>();
    case Kind::Text:
        break;
    }
    return QMetaType::fromType<QString>();
}

} // namespace

// ---------------------------------------------------------------------------
// Columns

DesignFileColumns DesignFileColumns::fromTable(const QSqlDatabase &db, const QString &table)
{
    const TableInfo info = TableInfo::resolve(db, table, {});
    const bool postgres = db.driverName() == u"QPSQL";
    const QSqlRecord record = db.record(info.name());
    DesignFileColumns result;
    // Counts the key column too, although the key never enters m_columns.
    result.m_tableColumnCount = int(info.columns().size());

    // Only a single-column integer key is treated as the table's key and left out of the file.
    // With any other key m_keyColumn is not set here, and parseDesign() then refuses no member as
    // being the key.
    const QSqlIndex primary = db.primaryIndex(info.name());
    if (primary.count() == 1 && isIntegerType(primary.field(0).metaType().id())) {
        result.m_keyColumn = primary.fieldName(0);
        result.m_keyTableIndex = info.columnIndex(result.m_keyColumn);
    }

    // Both maps are keyed by the lower-case name, because PostgreSQL folds unquoted column names
    // to lower case and the program's spelling would not be found there.
    QHash<QString, FieldKind> programKinds;
    QHash<QString, QString> programNames;
    for (const FieldDef &field : designFields()) {
        programKinds.insert(field.name.toLower(), field.kind);
        programNames.insert(field.name.toLower(), field.name);
    }

    for (int i = 0; i < record.count(); ++i) {
        // The key's index comes from TableInfo and i from the driver's record, so the test relies
        // on both listing the columns in the same order.
        if (i == result.m_keyTableIndex)
            continue;
        const QSqlField field = record.field(i);
        DesignColumn column;
        column.tableIndex = i;
        const QString lower = field.name().toLower();
        const auto program = programKinds.constFind(lower);
        // The program's spelling replaces the table's, so files from differently cased tables
        // carry the same member names. finish() depends on it as well: it looks names up in
        // designFields() by exact case.
        column.name = program != programKinds.constEnd() ? programNames.value(lower) : field.name();
        column.kind =
            program != programKinds.constEnd() ? kindOf(*program) : kindOf(field.metaType());
        // Kept apart from kind: the program may call a field Logical while the table stores it as
        // a number. convert() then has to produce 0 or 1 for the one and a bool for the other.
        column.booleanType = field.metaType().id() == QMetaType::Bool;
        // SQLite's INTEGER holds 64 bits whatever the declaration says; the
        // driver calls every such column Int all the same.
        if (postgres && (field.metaType().id() == QMetaType::Int ||
                         field.metaType().id() == QMetaType::Short)) {
            // With these limits convert() refuses 3000000000 with a message naming the design and
            // the column, before the value ever reaches the server.
            column.minimum = std::numeric_limits<qint32>::min();
            column.maximum = std::numeric_limits<qint32>::max();
        }
        // Taken for PostgreSQL only, since SQLite does not enforce a declared text length. A
        // VARCHAR(40) column gets a maxLength of 40, which convert() compares with the characters
        // of a text.
        if (postgres && column.kind == Kind::Text && field.length() > 0)
            column.maxLength = field.length();
        result.m_columns.append(column);
    }
    // Has to come after the last append: it sorts the columns and then records their final
    // positions.
    result.finish();
    return result;
}

// Describes the table from the program's field list, with no database at hand. The key takes
// position 0 and the fields follow from 1, so three fields would get 1, 2 and 3, and the table
// column count would be 4.
DesignFileColumns DesignFileColumns::programTable()
{
    DesignFileColumns result;
    result.m_keyColumn = u"MechID"_s;
    result.m_keyTableIndex = 0;
    int index = 1;
    for (const FieldDef &field : designFields()) {
        DesignColumn column;
        column.name = field.name;
        column.kind = kindOf(field.kind);
        column.tableIndex = index++;
        result.m_columns.append(column);
    }
    result.m_tableColumnCount = index;
    result.finish();
    return result;
}

// Puts the columns into file order and builds the name lookup. Each column keeps its own
// tableIndex, so sorting does not lose where its value stands in a row.
void DesignFileColumns::finish()
{
    QHash<QString, int> programOrder;
    const QList<FieldDef> &fields = designFields();
    for (int i = 0; i < fields.size(); ++i)
        programOrder.insert(fields[i].name, i);
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [&programOrder](const DesignColumn &a, const DesignColumn &b) {
                         // Names outside designFields() get -1. The program's fields come first in
                         // their own order, and the other columns follow sorted by name, so the
                         // order does not depend on how the table was created.
                         const int ia = programOrder.value(a.name, -1);
                         const int ib = programOrder.value(b.name, -1);
                         if ((ia >= 0) != (ib >= 0))
                             return ia >= 0;
                         if (ia >= 0)
                             return ia < ib;
                         return a.name < b.name;
                     });
    // The positions stored here are those after the sort, so the lookup must be rebuilt whenever
    // the order changes.
    m_byLowerName.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_byLowerName.insert(m_columns[i].name.toLower(), i);
}

// Returns a position in columns(), not in a table row; a row is read through that column's
// tableIndex. An unknown name gives -1.
int DesignFileColumns::indexOf(const QString &name) const
{
    return m_byLowerName.value(name.toLower(), -1);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

constexpr qsizetype FlushBytes = 1 << 16;

} // namespace

// Names a design in error messages, in writing and in parsing alike. A name that is null or no
// text is left out, and the number, counted from 1 in file order, still identifies the design.
QString designLabel(qint64 number, const QVariant &name)
{
    if (name.typeId() == QMetaType::QString && !name.isNull())
        return u"design %1 \"%2\""_s.arg(number).arg(name.toString());
    return u"design %1"_s.arg(number);
}

namespace {

// Exactly as stored: a value of another kind than its column's (SQLite lets
// one in) is written as the value it is, and a reader refuses it there.
void writeValue(JsonWriter &json, const DesignColumn &column, const QVariant &value,
                const QString &design)
{
    // Must come before the type tests: a null QVariant can still carry a type, and would be
    // written as 0, false or an empty text.
    if (value.isNull()) {
        json.null();
        return;
    }
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        json.boolean(value.toBool());
    } else if (isIntegerType(type)) {
        const qint64 number = value.toLongLong();
        // The program stores its logicals as 0 and 1; anything else stays the number it is.
        if (column.kind == Kind::Logical && (number == 0 || number == 1))
            json.boolean(number == 1);
        else
            json.value(number);
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        // JSON has no notation for infinity or NaN, so such a number stops the export instead of
        // being replaced by something else.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            throw DesignFileError(u"%1: %2 holds %3, which a design file cannot carry"_s.arg(
                design, column.name, QString::number(number)));
        json.real(number);
    } else if (type == QMetaType::QString) {
        json.value(value.toString());
    } else {
        throw DesignFileError(u"%1: %2 holds binary data, which a design file cannot carry"_s.arg(
            design, column.name));
    }
}

} // namespace

DesignFileWriter::DesignFileWriter(QIODevice &out, DesignFileColumns columns)
    : m_out(out), m_columns(std::move(columns))
{
    // flush() looks at the size only after a whole design was appended, so the buffer may pass
    // FlushBytes by one design. The doubled reserve leaves room for that.
    m_buffer.reserve(FlushBytes * 2);
    m_buffer += "{\"format\":";
    appendJsonString(m_buffer, QString::fromLatin1(DesignFileFormat));
    // Format and version have to stand before the designs, because Parser::run() refuses a file in
    // which they come later.
    m_buffer += ",\"version\":" + QByteArray::number(DesignFileVersion) + ",\"designs\":[";
}

// Does not finish the file. Without a call to finish() the designs still buffered and the closing
// brackets are not written.
DesignFileWriter::~DesignFileWriter() = default;

// The row must hold the values in the table's column order, the key included, because each column
// picks its value by tableIndex. A row that is too short yields null for the missing positions. A
// throw from writeValue() leaves a begun object in the buffer, so the writer cannot go on after
// it.
void DesignFileWriter::write(const QVector<QVariant> &row,
                             const QList<std::pair<QString, QString>> &summary)
{
    ++m_count;
    QVariant name;
    if (const int index = m_columns.indexOf(Field::Name); index >= 0)
        name = row.value(m_columns.columns()[index].tableIndex);
    const QString design = designLabel(m_count, name);

    // The separator goes before a design, not after it, so no comma is left behind the last one,
    // which JSON does not allow.
    m_buffer += m_count == 1 ? "\n" : ",\n";
    JsonWriter json(m_buffer);
    json.beginObject();
    for (const DesignColumn &column : m_columns.columns()) {
        json.key(column.name);
        writeValue(json, column, row.value(column.tableIndex), design);
    }
    // The table's own column of that name takes the member.
    if (!summary.isEmpty() && m_columns.indexOf(u"summary"_s) < 0) {
        // The texts are for readers of the file only: parseDesign() checks the syntax of a summary
        // object and then drops it.
        json.key(u"summary");
        json.beginObject();
        for (const auto &[label, text] : summary) {
            json.key(label);
            json.value(text);
        }
        json.endObject();
    }
    json.endObject();
    flush(false);
}

void DesignFileWriter::finish()
{
    if (m_finished)
        return;
    // Set before the flush, so that another call after a failed write returns at once and does not
    // append the brackets again. With no designs written the list is closed empty, which
    // parseDesigns() accepts.
    m_finished = true;
    m_buffer += "\n]}\n";
    flush(true);
}

void DesignFileWriter::flush(bool force)
{
    // A normal call waits for 64 KiB, so many small designs share one write to the device;
    // finish() forces out whatever is left.
    if (!force && m_buffer.size() < FlushBytes)
        return;
    // A file device may take a large block short without an error; the
    // write of the rest then fails with the reason.
    QByteArrayView left(m_buffer);
    // Goes on with the rest after a short write: if the device takes 65536 of 70000 bytes, the
    // next round offers the remaining 4464. A result of 0 counts as a failure too, since the loop
    // would otherwise never end.
    while (!left.isEmpty()) {
        const qint64 written = m_out.write(left.data(), left.size());
        if (written <= 0)
            throw DesignFileError(u"cannot write the file: %1"_s.arg(m_out.errorString()));
        left = left.sliced(written);
    }
    m_buffer.clear();
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Design values are one level of JSON; the summary is the only object inside
// a design, and nothing a writer of this format makes nests deeper.
constexpr int MaxDepth = 32;

// A value of the JSON as written, before its column's kind is applied.
struct Scalar {
    // List and Object only record that a container stood there. Its contents were checked and
    // skipped, which is enough to refuse it by name.
    enum class Type { Null, Boolean, Number, String, List, Object };
    Type type = Type::Null;
    bool truth = false;
    // A number's text as written; a string's text.
    QString text;
    // True when the number has neither a fraction nor an exponent: 12 is whole, while 12.0 and 1e3
    // are not, although their values are. Integer columns accept only the former.
    bool wholeNumber = false;
};

// Words a value for the "not ..." part of an error message.
QString shown(const Scalar &value)
{
    switch (value.type) {
    case Scalar::Type::Null:
        return u"null"_s;
    case Scalar::Type::Boolean:
        return value.truth ? u"true"_s : u"false"_s;
    case Scalar::Type::Number:
        return value.text;
    case Scalar::Type::String: {
        // Counted in UTF-16 units. A text of 50 units is cut to 40 and an ellipsis, or to 39 when
        // the 40th is the first half of a surrogate pair.
        constexpr qsizetype Longest = 40;
        if (value.text.size() > Longest) {
            // Never half a character.
            const qsizetype cut = value.text[Longest - 1].isHighSurrogate() ? Longest - 1 : Longest;
            return u'"' + value.text.left(cut) + u"\u2026\""_s;
        }
        return u'"' + value.text + u'"';
    }
    case Scalar::Type::List:
        return u"a list"_s;
    case Scalar::Type::Object:
        return u"an object"_s;
    }
    return {};
}

// Completes "must be ..." in the messages of convert().
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return u"a whole number"_s;
    case Kind::Real:
        return u"a number"_s;
    case Kind::Logical:
        return u"true or false"_s;
    case Kind::Text:
        break;
    }
    return u"a text"_s;
}

// The number of the UTF-8 sequence at p (1 to 4 bytes), 0 when it is not one.
int utf8Length(const unsigned char *p, const unsigned char *end)
{
    // Needs p < end. Besides 0 for bytes that are not UTF-8 there is a third result, -1, when the
    // data stops inside a sequence; parseString() reports that as a cut-off file, not as wrong
    // encoding.
    const unsigned char b = *p;
    int length = 0;
    char32_t code = 0;
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of the data.
    if (end - p < length)
        return -1;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits. For C3 A9 the lead byte gives 3, and 3 * 64 + 0x29
        // makes 0xE9.
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The least code is looked up by length: C0 80 decodes to 0, which is below the 0x80 a
    // two-byte form has to reach, so it is refused.
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Walks the bytes once with a single cursor. It keeps a view of the data and a reference to the
// columns, so both must outlive it, and run() may be called once, as it moves the designs out.
class Parser {
public:
    Parser(QByteArrayView data, const DesignFileColumns &columns)
        : m_begin(reinterpret_cast<const unsigned char *>(data.data())), m_p(m_begin),
          m_end(m_begin + data.size()), m_columns(columns)
    {
    }

    QVector<ReadDesign> run();

private:
    [[noreturn]] void syntax(const QString &expected) const;
    [[noreturn]] void truncated() const;
    [[noreturn]] void tooDeep() const;
    QString position(const unsigned char *at) const;
    void skipSpace();
    bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }
    // Skips white space before it looks, so it suits the places between tokens only. Inside
    // strings and numbers the code reads m_p directly.
    unsigned char peek()
    {
        if (atEnd())
            truncated();
        return *m_p;
    }
    void expect(char c, const QString &what);
    QString parseString();
    Scalar parseNumber();
    void parseLiteral(const char *word);
    // A value of any kind; containers are checked and skipped.
    Scalar parseValue(int depth);
    void skipObject(int depth);
    void skipList(int depth);
    void parseDesigns();
    void parseDesign(qint64 number);
    QVariant convert(const DesignColumn &column, const Scalar &value, const QString &design) const;

    const unsigned char *const m_begin;
    // The next unread byte. The error methods report this place, so code that has already read
    // past a fault moves m_p back to it before calling them.
    const unsigned char *m_p;
    const unsigned char *const m_end;
    const DesignFileColumns &m_columns;
    QVector<ReadDesign> m_designs;
};

// Counts lines by rescanning from the start of the data, which costs nothing during normal parsing
// because only error messages need it.
QString Parser::position(const unsigned char *at) const
{
    int line = 1;
    const unsigned char *lineStart = m_begin;
    for (const unsigned char *p = m_begin; p < at; ++p) {
        if (*p == '\n') {
            ++line;
            lineStart = p + 1;
        }
    }
    // Columns count characters, not bytes, as an editor shows them.
    int column = 1;
    for (const unsigned char *p = lineStart; p < at; ++p)
        if ((*p & 0xC0) != 0x80)
            ++column;
    return u"line %1, column %2"_s.arg(line).arg(column);
}

void Parser::syntax(const QString &expected) const
{
    throw DesignFileError(
        u"the file is not valid JSON at %1: %2 expected"_s.arg(position(m_p), expected));
}

void Parser::truncated() const
{
    throw DesignFileError(u"the file ends before its JSON does; it may have been cut short"_s);
}

void Parser::tooDeep() const
{
    throw DesignFileError(
        u"the file nests lists and objects too deeply at %1"_s.arg(position(m_p)));
}

void Parser::skipSpace()
{
    while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
        ++m_p;
}

void Parser::expect(char c, const QString &what)
{
    if (peek() != static_cast<unsigned char>(c))
        syntax(what);
    ++m_p;
}

QString Parser::parseString()
{
    if (peek() != '"')
        syntax(u"a string"_s);
    ++m_p;
    QString text;
    // Start of the bytes not yet copied. Unescaped text is converted in one piece at the next
    // escape or at the closing quote, after utf8Length() has checked each sequence in it.
    const unsigned char *run = m_p;
    const auto takeRun = [&] {
        text += QString::fromUtf8(reinterpret_cast<const char *>(run), m_p - run);
    };
    const auto hex4 = [this]() -> char16_t {
        if (m_end - m_p < 4)
            truncated();
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = m_p[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                // Moves to the offending digit, so that the message points at it and not at the
                // start of the escape.
                m_p += i;
                syntax(u"a hexadecimal digit"_s);
            }
            unit = char16_t(unit * 16 + digit);
        }
        m_p += 4;
        return unit;
    };
    for (;;) {
        if (m_p == m_end)
            truncated();
        const unsigned char c = *m_p;
        if (c == '"') {
            takeRun();
            ++m_p;
            return text;
        }
        if (c < 0x20)
            syntax(u"a control character escaped"_s);
        if (c == '\\') {
            takeRun();
            if (++m_p == m_end)
                truncated();
            const unsigned char e = *m_p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                text += QChar(char16_t(e));
                break;
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'u':
                // Lone surrogates are kept as written: the writer escapes
                // them so, and a text must come back as it went.
                text += QChar(hex4());
                break;
            default:
                // Both the backslash and the letter have been consumed; stepping back two bytes
                // makes the message point at the backslash.
                m_p -= 2;
                syntax(u"an escape (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\u)"_s);
            }
            // The next run starts behind the escape, so its raw bytes are not copied as text.
            run = m_p;
            continue;
        }
        const int length = utf8Length(m_p, m_end);
        if (length < 0)
            truncated();
        if (length == 0)
            throw DesignFileError(u"the file is not UTF-8 text at %1"_s.arg(position(m_p)));
        m_p += length;
    }
}

// Checks the JSON grammar and keeps the digits as text; convert() turns them into a number once
// the column is known, so a large integer never loses digits by passing through a double. The
// caller has made sure that a first byte is there.
Scalar Parser::parseNumber()
{
    const unsigned char *start = m_p;
    const auto digits = [this] {
        const unsigned char *first = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        if (m_p == first) {
            if (m_p == m_end)
                truncated();
            syntax(u"a digit"_s);
        }
    };
    bool whole = true;
    if (*m_p == '-')
        ++m_p;
    // A leading zero stands alone. In 012 the number ends after the 0, and the caller then fails
    // on the 1, where it expects a comma or a bracket.
    if (m_p != m_end && *m_p == '0')
        ++m_p;
    else
        digits();
    if (m_p != m_end && *m_p == '.') {
        ++m_p;
        digits();
        whole = false;
    }
    if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        digits();
        whole = false;
    }
    Scalar value;
    value.type = Scalar::Type::Number;
    value.text = QString::fromLatin1(reinterpret_cast<const char *>(start), m_p - start);
    value.wholeNumber = whole;
    return value;
}

// Advances letter by letter, so a misspelt word is reported at its first wrong letter, and a word
// cut off by the end of the data as a truncated file.
void Parser::parseLiteral(const char *word)
{
    for (const char *w = word; *w; ++w, ++m_p) {
        if (m_p == m_end)
            truncated();
        if (*m_p != static_cast<unsigned char>(*w))
            syntax(u"a value"_s);
    }
}

Scalar Parser::parseValue(int depth)
{
    Scalar value;
    switch (peek()) {
    case '{':
        // parseValue() calls itself through skipObject() and skipList(). The limit ends that
        // recursion with a message, where a file of endless opening brackets would use up the
        // stack.
        if (depth >= MaxDepth)
            tooDeep();
        skipObject(depth + 1);
        value.type = Scalar::Type::Object;
        break;
    case '[':
        if (depth >= MaxDepth)
            tooDeep();
        skipList(depth + 1);
        value.type = Scalar::Type::List;
        break;
    case '"':
        value.type = Scalar::Type::String;
        value.text = parseString();
        break;
    case 't':
        parseLiteral("true");
        value.type = Scalar::Type::Boolean;
        value.truth = true;
        break;
    case 'f':
        parseLiteral("false");
        value.type = Scalar::Type::Boolean;
        break;
    case 'n':
        // A fresh Scalar already has the type Null, so there is nothing to set.
        parseLiteral("null");
        break;
    default:
        if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
            return parseNumber();
        syntax(u"a value"_s);
    }
    return value;
}

void Parser::skipObject(int depth)
{
    expect('{', u"\"{\""_s);
    if (peek() == '}') {
        ++m_p;
        return;
    }
    // Names are compared exactly here, unlike in parseDesign(): no columns are matched inside a
    // skipped object, so "a" and "A" may stand side by side.
    QSet<QString> keys;
    for (;;) {
        const unsigned char *at = m_p;
        const QString key = parseString();
        if (keys.contains(key)) {
            m_p = at;
            throw DesignFileError(
                u"\"%1\" appears twice in one object at %2"_s.arg(key, position(at)));
        }
        keys.insert(key);
        expect(':', u"\":\""_s);
        parseValue(depth);
        if (peek() == ',') {
            ++m_p;
            continue;
        }
        expect('}', u"\",\" or \"}\""_s);
        return;
    }
}

void Parser::skipList(int depth)
{
    expect('[', u"\"[\""_s);
    if (peek() == ']') {
        ++m_p;
        return;
    }
    for (;;) {
        parseValue(depth);
        if (peek() == ',') {
            ++m_p;
            continue;
        }
        expect(']', u"\",\" or \"]\""_s);
        return;
    }
}

QVector<ReadDesign> Parser::run()
{
    if (atEnd())
        throw DesignFileError(u"the file is empty"_s);
    if (peek() != '{')
        throw DesignFileError(u"the file is not a design file: it holds no JSON object"_s);
    ++m_p;
    std::optional<QString> format;
    std::optional<qint64> version;
    bool designs = false;
    QSet<QString> keys;
    bool first = true;
    for (;;) {
        // A closing brace is accepted only directly after the opening one. After a comma
        // parseString() demands another name, so a trailing comma is refused.
        if (first && peek() == '}') {
            ++m_p;
            break;
        }
        first = false;
        const QString key = parseString();
        if (keys.contains(key))
            throw DesignFileError(u"\"%1\" appears twice in the file"_s.arg(key));
        keys.insert(key);
        expect(':', u"\":\""_s);
        if (key == u"format") {
            const Scalar value = parseValue(1);
            if (value.type != Scalar::Type::String ||
                value.text != QLatin1StringView(DesignFileFormat))
                throw DesignFileError(
                    u"the file is not a design file: its \"format\" is %1, not \"%2\""_s.arg(
                        shown(value), QLatin1StringView(DesignFileFormat)));
            format = value.text;
        } else if (key == u"version") {
            const Scalar value = parseValue(1);
            bool ok = false;
            const qint64 number = value.text.toLongLong(&ok);
            // All three conditions are needed: the string "1" converts to a number but is of the
            // wrong type, 1.0 is not written as a whole number, and a number beyond 64 bits fails
            // to convert.
            if (value.type != Scalar::Type::Number || !value.wholeNumber || !ok)
                throw DesignFileError(
                    u"the file's \"version\" must be a whole number, not %1"_s.arg(shown(value)));
            if (number != DesignFileVersion)
                throw DesignFileError(
                    u"the file is of version %1, and this program reads version %2 only"_s
                        .arg(value.text)
                        .arg(DesignFileVersion));
            version = number;
        } else if (key == u"designs") {
            // Format and version come first, so that a file of another one is
            // refused for that and not for a design it cannot read.
            if (!format)
                throw DesignFileError(
                    u"the file is not a design file: no \"format\" before its designs"_s);
            if (!version)
                throw DesignFileError(u"the file names no \"version\" before its designs"_s);
            parseDesigns();
            designs = true;
        } else {
            // Unknown members are refused at this level, while those inside a design are collected
            // in its unknown list for the caller.
            throw DesignFileError(
                u"the file has a member \"%1\", which version %2 does not know"_s.arg(
                    key, QString::number(DesignFileVersion)));
        }
        if (peek() == ',') {
            ++m_p;
            continue;
        }
        expect('}', u"\",\" or \"}\""_s);
        break;
    }
    // White space may follow the closing brace, but anything else, such as a second object, is an
    // error.
    if (!atEnd())
        syntax(u"the end of the file"_s);
    if (!format)
        throw DesignFileError(u"the file is not a design file: it names no \"format\""_s);
    if (!version)
        throw DesignFileError(u"the file names no \"version\""_s);
    if (!designs)
        throw DesignFileError(u"the file holds no \"designs\""_s);
    return std::move(m_designs);
}

void Parser::parseDesigns()
{
    if (peek() != '[')
        throw DesignFileError(
            u"the file's \"designs\" must be a list, not %1"_s.arg(shown(parseValue(1))));
    ++m_p;
    if (peek() == ']') {
        ++m_p;
        return;
    }
    // The count is tested before the design is parsed: exactly DesignFileMaxDesigns designs pass,
    // and the comma that announces one more ends the reading.
    for (qint64 number = 1;; ++number) {
        if (number > DesignFileMaxDesigns)
            throw DesignFileError(u"the file holds more than %1 designs"_s.arg(
                QLocale(QLocale::English).toString(DesignFileMaxDesigns)));
        if (peek() != '{')
            throw DesignFileError(
                u"design %1 must be an object, not %2"_s.arg(number).arg(shown(parseValue(1))));
        parseDesign(number);
        if (peek() == ',') {
            ++m_p;
            continue;
        }
        expect(']', u"\",\" or \"]\""_s);
        return;
    }
}

// Works in two steps: first it reads every member of the object, then it converts the values. Name
// may stand anywhere in the object, and this way messages about the content can still quote it.
void Parser::parseDesign(qint64 number)
{
    const QVector<DesignColumn> &columns = m_columns.columns();
    // One slot per column. An empty slot means that the member was absent, which is not the same
    // as a member holding null.
    QVector<std::optional<Scalar>> given(columns.size());
    QList<std::pair<QString, Scalar>> unknown;
    // Lower-case name to the name as written: a table finds its columns
    // without regard to case, so "Name" and "name" would fill one column.
    QHash<QString, QString> seen;
    QString problem;
    QString keyGiven;

    expect('{', u"\"{\""_s);
    bool first = true;
    for (;;) {
        if (first && peek() == '}') {
            ++m_p;
            break;
        }
        first = false;
        const QString key = parseString();
        expect(':', u"\":\""_s);
        const QString lower = key.toLower();
        // Only the first problem is kept, and reading goes on, so a syntax error later in the same
        // design is the one reported.
        if (problem.isEmpty()) {
            const auto earlier = seen.constFind(lower);
            if (earlier != seen.constEnd())
                problem = *earlier == key ? u"%1 appears twice"_s.arg(key)
                                          : u"%1 appears twice (as %2 and %1)"_s.arg(key, *earlier);
            seen.insert(lower, key);
        }
        Scalar value = parseValue(2);
        // A table may have a column of that name (PostgreSQL folds an
        // unquoted Summary to it); a single value is then the column's.
        if (key == u"summary" &&
            (value.type == Scalar::Type::Object || m_columns.indexOf(key) < 0)) {
            if (value.type != Scalar::Type::Object && problem.isEmpty())
                problem = u"summary must be an object, not %1"_s.arg(shown(value));
        } else if (const int index = m_columns.indexOf(key); index >= 0) {
            given[index] = std::move(value);
        } else if (!m_columns.keyColumn().isEmpty() &&
                   key.compare(m_columns.keyColumn(), Qt::CaseInsensitive) == 0) {
            // Only remembered here, because the message needs the design's label, which is known
            // after the last member.
            keyGiven = key;
        } else {
            unknown.append({key, std::move(value)});
        }
        if (peek() == ',') {
            ++m_p;
            continue;
        }
        expect('}', u"\",\" or \"}\""_s);
        break;
    }

    QVariant name;
    if (const int index = m_columns.indexOf(Field::Name);
        index >= 0 && given[index] && given[index]->type == Scalar::Type::String)
        name = given[index]->text;
    const QString design = designLabel(number, name);
    if (!problem.isEmpty())
        throw DesignFileError(design + u": "_s + problem);
    if (!keyGiven.isEmpty())
        throw DesignFileError(
            u"%1: %2 is the table's key, which a design file does not carry"_s.arg(design,
                                                                                   keyGiven));

    ReadDesign read;
    read.values.resize(columns.size());
    read.present.resize(columns.size());
    // Values are converted in the order of the columns, not of the file, so of several bad values
    // the one in the earliest column is reported.
    for (int i = 0; i < columns.size(); ++i) {
        if (!given[i]) {
            read.values[i] = QVariant(nullType(columns[i]));
            continue;
        }
        // An absent member and a written null both give a null value; only this bit tells the
        // caller which of them it was.
        read.present.setBit(i);
        read.values[i] = convert(columns[i], *given[i], design);
    }
    // With no column to go by, the JSON decides the type. A null becomes an invalid QVariant, and
    // lists and objects are refused.
    for (auto &[key, value] : unknown) {
        QVariant converted;
        switch (value.type) {
        case Scalar::Type::Null:
            break;
        case Scalar::Type::Boolean:
            converted = value.truth;
            break;
        case Scalar::Type::Number: {
            bool ok = false;
            // A whole number that fits 64 bits stays an integer. 9223372036854775808 is one too
            // large, so toLongLong() fails and it becomes a double, as 2.5 does.
            const qlonglong whole = value.wholeNumber ? value.text.toLongLong(&ok) : 0;
            converted = ok ? QVariant(whole) : QVariant(value.text.toDouble());
            break;
        }
        case Scalar::Type::String:
            converted = value.text;
            break;
        case Scalar::Type::List:
        case Scalar::Type::Object:
            throw DesignFileError(
                u"%1: %2 must be a single value, not %3"_s.arg(design, key, shown(value)));
        }
        read.unknown.append({key, converted});
    }
    m_designs.append(std::move(read));
}

QVariant Parser::convert(const DesignColumn &column, const Scalar &value,
                         const QString &design) const
{
    // Null is accepted for every kind of column; whether the table allows it is not checked here.
    if (value.type == Scalar::Type::Null)
        return QVariant(nullType(column));
    // Always throws; the return type is only formal. The checks below rely on that and go on
    // without a return after calling it.
    const auto refuse = [&](const QString &wanted) -> QVariant {
        throw DesignFileError(
            u"%1: %2 must be %3, not %4"_s.arg(design, column.name, wanted, shown(value)));
    };
    const auto wholeNumber = [&]() -> qint64 {
        bool ok = false;
        const qint64 number = value.wholeNumber ? value.text.toLongLong(&ok) : 0;
        // The kind is tested before the range, so a text in an integer column is reported as the
        // wrong kind and not as out of range.
        if (value.type != Scalar::Type::Number || !value.wholeNumber)
            refuse(kindName(column.kind));
        if (!ok || number < column.minimum || number > column.maximum)
            refuse(u"a whole number from %1 to %2"_s.arg(column.minimum).arg(column.maximum));
        return number;
    };
    switch (column.kind) {
    case Kind::Integer:
        return QVariant(qlonglong(wholeNumber()));
    case Kind::Real: {
        if (value.type != Scalar::Type::Number)
            refuse(kindName(column.kind));
        // Whole numbers are welcome in a Real column: 5 becomes 5.0. 1e400 overflows to infinity
        // and is refused by the next test.
        const double number = value.text.toDouble();
        if (!std::isfinite(number))
            refuse(u"a number of at most 1.8e308"_s);
        return QVariant(number);
    }
    case Kind::Logical: {
        // A stored logical other than 0 and 1 travels as the number it is.
        if (value.type == Scalar::Type::Boolean)
            return column.booleanType ? QVariant(value.truth) : QVariant(qlonglong(value.truth));
        if (value.type != Scalar::Type::Number || !value.wholeNumber)
            refuse(kindName(column.kind));
        const qint64 number = wholeNumber();
        // A boolean column cannot hold a number, not even 0 or 1. In a number column 5 stays 5,
        // which matches what writeValue() produces.
        if (column.booleanType)
            refuse(kindName(column.kind));
        return QVariant(qlonglong(number));
    }
    case Kind::Text:
        break;
    }
    if (value.type != Scalar::Type::String)
        refuse(kindName(column.kind));
    // A negative maxLength means no limit. A character outside the basic plane takes two UTF-16
    // units but counts once, because its low surrogate is skipped; a lone emoji has size 2 and
    // counts as 1.
    if (column.maxLength >= 0) {
        qsizetype characters = 0;
        for (qsizetype i = 0; i < value.text.size(); ++i)
            if (!value.text[i].isLowSurrogate())
                ++characters;
        if (characters > column.maxLength)
            throw DesignFileError(
                u"%1: %2 is %3 characters long, and its column holds %4 at most"_s.arg(
                    design, column.name, QString::number(characters),
                    QString::number(column.maxLength)));
    }
    return QVariant(value.text);
}

} // namespace

QVector<ReadDesign> parseDesignFile(QByteArrayView data, const DesignFileColumns &columns)
{
    // The parser lives only for this call, so data needs to stay valid no longer than that. The
    // designs returned own their texts.
    return Parser(data, columns).run();
}

QVector<ReadDesign> readDesignFile(QIODevice &in, const DesignFileColumns &columns)
{
    const auto tooLarge = [] {
        return DesignFileError(u"the file is larger than %1 MB"_s.arg(DesignFileMaxBytes >> 20));
    };
    // A device with a known size is refused before anything is read; for a sequential one the loop
    // below finds out.
    if (!in.isSequential() && in.size() > DesignFileMaxBytes)
        throw tooLarge();
    // A pipe tells its size only by its end: one byte past the limit is
    // enough to know, and the buffer grows only as far as the data goes.
    constexpr qint64 Chunk = 1 << 20;
    QByteArray data;
    qint64 got = 0;
    while (got <= DesignFileMaxBytes) {
        // The buffer always ends beyond got, so each read asks for at least one byte. It never
        // grows past the limit plus one, the byte that proves the input too large.
        data.resize(std::min(got + Chunk, DesignFileMaxBytes + 1));
        const qint64 n = in.read(data.data() + got, data.size() - got);
        if (n < 0)
            throw DesignFileError(u"cannot read the file: %1"_s.arg(in.errorString()));
        // No bytes may only mean that a pipe has none yet, so it waits without a time limit. The
        // end is reached when the wait fails as well, which for a plain file happens at once.
        if (n == 0 && !in.waitForReadyRead(-1))
            break;
        got += n;
    }
    if (got > DesignFileMaxBytes)
        throw tooLarge();
    // The buffer was enlarged ahead of the read; without the cut the parser would see the unfilled
    // bytes after the data.
    data.truncate(got);
    return parseDesignFile(data, columns);
}

QVector<ReadDesign> readDesignFile(const QString &path, const DesignFileColumns &columns)
{
    QFile file(path);
    // Before opening, so that neither a huge file nor one still being written is read.
    if (QFileInfo(path).size() > DesignFileMaxBytes)
        throw DesignFileError(u"the file is larger than %1 MB"_s.arg(DesignFileMaxBytes >> 20));
    // A missing file reaches this point, since QFileInfo gives it the size 0, and is reported with
    // the system's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw DesignFileError(u"cannot open the file: %1"_s.arg(file.errorString()));
    // The device overload repeats the size check on the opened file, so one that grew in the
    // meantime is still held to the limit. The file closes when this returns.
    return readDesignFile(file, columns);
}
