/*
 * Orders strings with digit runs compared as numbers and other characters by code unit, so "AC/5"
 * precedes "AC/10".
 */
#include "store/NaturalOrder.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype digitRunEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

// Compared as digit strings, not converted: a run longer than any integer
// type still orders correctly.
int compareNumbers(QStringView left, QStringView right)
{
    // The last digit stays, so "000" becomes "0".
    while (left.size() > 1 && left.front() == u'0')
        left = left.mid(1);
    while (right.size() > 1 && right.front() == u'0')
        right = right.mid(1);
    // Without leading zeros the longer run is the larger number: 10 is above 9.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

} // namespace

bool naturalLess(QStringView left, QStringView right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            const qsizetype leftEnd = digitRunEnd(left, i);
            const qsizetype rightEnd = digitRunEnd(right, j);
            if (const int order =
                    compareNumbers(left.sliced(i, leftEnd - i), right.sliced(j, rightEnd - j)))
                return order < 0;
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        if (left[i] != right[j])
            return left[i].unicode() < right[j].unicode();
        ++i;
        ++j;
    }
    if (left.size() - i != right.size() - j)
        return left.size() - i < right.size() - j;
    // Only leading zeros can still differ: "A05" and "A5" tie until here, and "A05" goes first.
    // Equal strings give false, as std::stable_sort requires.
    return left.compare(right) < 0;
}
