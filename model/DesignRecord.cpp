/*
 * Turns loosely typed database values into the int, bool, text and double that the rules read.
 * Each QVariant conversion first answers a missing or NULL value with zero, false or the empty
 * text. The numeric and logical ones then go by the stored type and fall back on a general
 * conversion or on parsing text. The integer conversions of a QVariant and of a bare 64-bit
 * integer share one clamp, so both read a column alike.
 */
#include "model/DesignRecord.h"

#include <cmath>
#include <limits>

namespace {

int clampToInt(double v)
{
    // NaN and both infinities read as 0; an infinity does not clamp to the nearest limit.
    if (!std::isfinite(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The tests above keep the result
    // inside int.
    return int(std::lround(v));
}

// The same as clampToInt(double(v)), without the round trip: the engines
// hand every integer column over as a 64-bit integer, and converting each
// through QVariant's converters cost more than the rule that read it.
int clampToInt(qint64 v)
{
    if (v >= qint64(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= qint64(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

int fieldIntegerToInteger(qint64 value)
{
    return clampToInt(value);
}

namespace {

template <typename T> T held(const QVariant &value)
{
    // Reads the stored bytes with no type check, so the caller must already have matched typeId to
    // T.
    return *static_cast<const T *>(value.constData());
}

} // namespace

int fieldToInteger(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::Double:
        return clampToInt(held<double>(value));
    case QMetaType::Float:
        return clampToInt(value.toDouble());
    case QMetaType::LongLong:
        return clampToInt(held<qint64>(value));
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return clampToInt(value.toDouble());
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    // Text is tried as a whole number first, then as a real: "12.6" fails here and rounds to 13
    // below, while "abc" fails both and gives 0.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return clampToInt(double(whole));
    const double real = text.toDouble(&ok);
    return ok ? clampToInt(real) : 0;
}

bool fieldToLogical(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return held<qint64>(value) != 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // Text counts as true when it is this word in any letter case or a non-zero number; "yes" and
    // "0" are both false.
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0.0;
}

QString fieldToText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

double fieldToNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::Double) {
        const double number = held<double>(value);
        return std::isfinite(number) ? number : 0.0;
    }
    if (value.typeId() == QMetaType::LongLong)
        return double(held<qint64>(value));
    bool ok = false;
    // Text is trimmed before parsing. A failed parse leaves ok false, and text such as "inf",
    // which does parse, is turned into 0 by the finite test.
    const double number = value.typeId() == QMetaType::QString
                              ? value.toString().trimmed().toDouble(&ok)
                              : value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}
