#include "krn/nocase.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace cv::krn {

namespace {

// A collator is costly to set up; each thread keeps one for the locale that
// was current when it first compared.
const QCollator &collator()
{
    thread_local const QCollator instance = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}

QStringView qview(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size()));
}

int Compare(QStringView a, QStringView b)
{
    const int result = collator().compare(a, b);
    if (result != 0)
        return result;
    // The collator may call texts equal that differ in more than case (for
    // example in ignorable characters); such texts are not the same name.
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    return Compare(qview(a), qview(b));
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    return CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

int CompareNoCase(const QString &a, const QString &b)
{
    return Compare(a, b);
}

bool EqualsNoCase(const QString &a, const QString &b)
{
    return CompareNoCase(a, b) == 0;
}

namespace {

// In the C locale the collator compares the texts as they are, and its
// keys would tell letters of another case apart.
bool KeysCompareAsTexts()
{
    thread_local const bool keys = collator().locale().language() != QLocale::C;
    return keys;
}

} // namespace

NoCaseKey::NoCaseKey(const QString &text) : m_text(text)
{
    if (KeysCompareAsTexts())
        m_key = collator().sortKey(text);
}

int NoCaseKey::Compare(const NoCaseKey &other) const
{
    const int result = m_key && other.m_key ? m_key->compare(*other.m_key) : 0;
    return result != 0 ? result : CompareNoCase(m_text, other.m_text);
}

} // namespace cv::krn
