#pragma once

#include "model/DesignFields.h"

#include <QHash>
#include <QString>
#include <QVariant>

// Every rule reads the design field by field, by name. Stored data comes from
// several programs, so a missing, NULL or malformed value must read as 0, false
// or the empty text rather than fail.
int fieldToInteger(const QVariant &value);
bool fieldToLogical(const QVariant &value);
QString fieldToText(const QVariant &value);
double fieldToNumber(const QVariant &value);
// fieldToInteger of a 64-bit integer, without the QVariant.
int fieldIntegerToInteger(qint64 value);

class DesignRecord {
public:
    virtual ~DesignRecord() = default;

    virtual QVariant value(const QString &field) const = 0;
    virtual void setValue(const QString &field, const QVariant &value) = 0;

    // A record that holds its values in another form than QVariant may read
    // them without making one, as long as it reads what these read.
    virtual int integer(const QString &field) const { return fieldToInteger(checked(field)); }
    virtual bool logical(const QString &field) const { return fieldToLogical(checked(field)); }
    virtual QString text(const QString &field) const { return fieldToText(checked(field)); }
    virtual double number(const QString &field) const { return fieldToNumber(checked(field)); }

    void setInteger(const QString &field, int v) { setValue(requireKnown(field), v); }
    void setLogical(const QString &field, bool v) { setValue(requireKnown(field), v); }
    void setText(const QString &field, const QString &v) { setValue(requireKnown(field), v); }
    void setNumber(const QString &field, double v) { setValue(requireKnown(field), v); }

protected:
    // A column some other program's table lacks reads as 0 on purpose; a name
    // that is no design field at all is a slip in the code that would read 0
    // just as quietly, so debug builds stop on it. Release builds skip the
    // lookup: every rule reads dozens of fields per design.
    static const QString &requireKnown(const QString &field)
    {
        Q_ASSERT_X(findDesignField(field), "DesignRecord", qPrintable(field));
        return field;
    }

private:
    QVariant checked(const QString &field) const { return value(requireKnown(field)); }
};

// A design held in memory: rule tests, the headless report and the new-design
// defaults use it where no database row is involved.
class MemoryRecord : public DesignRecord {
public:
    QVariant value(const QString &field) const override { return m_values.value(field); }
    void setValue(const QString &field, const QVariant &value) override
    {
        m_values.insert(field, value);
    }
    const QHash<QString, QVariant> &values() const { return m_values; }

private:
    QHash<QString, QVariant> m_values;
};
