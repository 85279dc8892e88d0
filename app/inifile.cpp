/*
 * Keeps an INI-style file as an ordered list of sections, each holding key lines and raw lines, so
 * that comments and other lines survive a rewrite. The constructor loads and parses the file when
 * it exists. The Read and Write methods find sections and keys case-insensitively through
 * findSection and findKey. Serialize rebuilds the text, and UpdateFile writes it. Failures to read
 * the file or create its directory throw std::runtime_error with the path in front.
 */
#include "inifile.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {
[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw std::runtime_error((path + QStringLiteral(": ") + reason).toStdString());
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

TIniFile::TIniFile(QString path) : Path(std::move(path))
{
    QFile file(Path);
    // A missing file is no error: it leaves no sections, so every Read gives its default.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        fail(Path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(Path, file.errorString());
    parse(QString::fromUtf8(bytes));
}

void TIniFile::parse(const QString& text)
{
    // CR LF, LF and CR all end a line.
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalized.startsWith(QChar(0xFEFF)))
        normalized.remove(0, 1);

    // This unnamed section collects the lines before the first header. findSection skips names
    // that are empty, so those lines are kept but never read; the section is dropped below when it
    // stays empty.
    Sections.push_back(Section{});
    for (const QString& rawLine : normalized.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;  // layout blank lines are rewritten on save
        // A header's name is trimmed, so "[ Main ]" is found as "Main".
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            Sections.push_back(Section{line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        Line entry;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        // eq > 0 keeps a line starting with '=' from becoming a key with no name. Such lines,
        // comments like "; a=b" and lines without '=' are kept raw, with their original spacing.
        if (eq > 0 && !comment) {
            entry.isKey = true;
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        } else {
            entry.raw = rawLine;
        }
        // Duplicate keys are both kept; findKey and WriteString only ever reach the first.
        Sections.back().lines.push_back(std::move(entry));
    }
    if (Sections.front().lines.empty())
        Sections.erase(Sections.begin());
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const
{
    for (const Section& s : Sections)
        if (!s.name.isEmpty() && sameName(s.name, name))
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const TIniFile::Line* TIniFile::findKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line& l : s->lines)
        if (l.isKey && sameName(l.key, key))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = findKey(section, key);
    return l ? l->value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const Line* l = findKey(section, key);
    if (!l || l->value.isEmpty())
        return def;
    // Only a leading '1' is true: "1" and "10" are true, while "true" and "0" are false.
    return l->value.startsWith(QLatin1Char('1'));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = findKey(section, key);
    if (!l)
        return def;
    bool ok = false;
    // Text that is not a base-10 integer, or that overflows int, gives def.
    const int v = l->value.toInt(&ok, 10);
    return ok ? v : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        // A new section goes at the end of the file.
        Sections.push_back(Section{section, {}});
        s = &Sections.back();
    }
    for (Line& l : s->lines) {
        if (l.isKey && sameName(l.key, key)) {
            l.value = value;
            return;
        }
    }
    // After the section's last key (at its end when it has none), so that
    // comments trailing the keys stay trailing.
    auto pos = s->lines.end();
    // With lines "a=1", "b=2", "; note", pos ends just after "b=2", so the new key goes before the
    // comment.
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->isKey)
            pos = it + 1;
    Line entry;
    entry.isKey = true;
    entry.key = key;
    entry.value = value;
    s->lines.insert(pos, std::move(entry));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

QByteArray TIniFile::Serialize() const
{
    static const QString eol = QStringLiteral("\r\n");
    QString out;
    bool first = true;
    for (const Section& s : Sections) {
        // Blank lines were dropped on parse, so every saved file has exactly one blank line
        // between sections.
        if (!first)
            out += eol;
        first = false;
        if (!s.name.isEmpty())
            out += QLatin1Char('[') + s.name + QLatin1Char(']') + eol;
        for (const Line& l : s.lines)
            out += (l.isKey ? l.key + QLatin1Char('=') + l.value : l.raw) + eol;
    }
    return out.toUtf8();
}

void TIniFile::UpdateFile() const
{
    const QString dir = QFileInfo(Path).absolutePath();
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir))
        fail(Path, QStringLiteral("Could not create directory \"%1\"").arg(dir));

    WriteFileAtomically(Path, Serialize());
}
