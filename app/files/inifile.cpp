/*
 * Parses a parameter file into sections of lines and writes it back with as little change as
 * possible. The constructor reads the bytes; textOf normalises the encoding and refuses binary
 * data; parse splits the text into lines and groups them into TSection records, each line keeping
 * its raw bytes. The Read functions look keys up without regard to case. The Write functions
 * either change a line in place, marking it rewritten, or insert a new one. Serialize rebuilds the
 * text from raw bytes and rewritten lines, and UpdateFile stores it through WriteFileAtomically.
 */
#include "inifile.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace srccalc {

namespace {
[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw std::runtime_error((path + QStringLiteral(": ") + reason).toStdString());
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line's text: UTF-8 when its bytes are valid UTF-8, else Latin-1, in
// which every byte is a character, so nothing is lost or replaced.
QString decodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// Lines end at CR LF, LF or CR.
std::vector<QByteArray> splitLines(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    // A CR LF pair counts as one line end, but two line ends in a row give an empty line. For
    // example, "a\r\nb\r\rc" yields "a", "b", "" and "c"; parse later drops the empty line.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.mid(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is the final line; a file ending in a line end adds no empty
    // line.
    if (start < bytes.size())
        lines.push_back(bytes.mid(start));
    return lines;
}
}  // namespace

TIniFile::TIniFile(QString path) : Path(std::move(path))
{
    QFile file(Path);
    // A missing file leaves Sections empty, so every read returns its default and the first
    // UpdateFile creates the file.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        fail(Path, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure by itself, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        fail(Path, file.errorString());
    parse(bytes);
}

// The file's bytes as UTF-8 (or the Latin-1 lines an older editor wrote):
// a UTF-8 byte-order mark is dropped, a UTF-16 file with its byte-order
// mark is decoded. What is left must be text; a picture or any other
// binary file is no parameter file.
QByteArray TIniFile::textOf(const QByteArray& bytes) const
{
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    static const QByteArray utf16LeBom("\xFF\xFE");
    static const QByteArray utf16BeBom("\xFE\xFF");
    QByteArray body;
    if (bytes.startsWith(utf8Bom)) {
        body = bytes.mid(utf8Bom.size());
    } else if (bytes.startsWith(utf16LeBom) || bytes.startsWith(utf16BeBom)) {
        const bool little = bytes.startsWith(utf16LeBom);
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        const QString text = utf16.decode(bytes.mid(2));
        // A UTF-16 code unit is two bytes, so an odd byte count is refused even when the decoder
        // reports no error.
        if (utf16.hasError() || bytes.size() % 2 != 0)
            fail(Path, QStringLiteral("not a parameter file: broken UTF-16 text"));
        body = text.toUtf8();
    } else {
        body = bytes;
    }
    // The check runs on the UTF-8 body, after any UTF-16 conversion. Multi-byte UTF-8 sequences
    // are all 0x80 or above and pass, while a NUL or other control byte except tab, CR and LF
    // refuses the file.
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n')
            fail(Path, QStringLiteral("not a parameter file: it holds binary data, not text"));
    }
    return body;
}

void TIniFile::parse(const QByteArray& bytes)
{
    const QByteArray body = textOf(bytes);

    // This unnamed first section collects the lines before the first header. It is removed below
    // when it gets none, so Serialize writes no empty leading block.
    Sections.push_back(TSection{});
    for (const QByteArray& rawLine : splitLines(body)) {
        const QString line = decodeLine(rawLine).trimmed();
        if (line.isEmpty())
            continue;  // layout blank lines are rewritten on save
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The name is trimmed inside the brackets, so "[ Losses ]" matches "Losses", and the
            // header bytes are kept for Serialize.
            Sections.push_back(TSection{line.mid(1, line.size() - 2).trimmed(), rawLine, {}});
            continue;
        }
        TLine entry;
        entry.raw = rawLine;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        // "eq > 0" rejects a line such as "=5" that has no key name. A ';' or '#' line stays a
        // comment even if it holds '='. Every non-key line is kept only as raw bytes.
        if (eq > 0 && !comment) {
            entry.isKey = true;
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        Sections.back().lines.push_back(std::move(entry));
    }
    if (Sections.front().lines.empty())
        Sections.erase(Sections.begin());
}

const TIniFile::TSection* TIniFile::findSection(const QString& name) const
{
    // The unnamed leading section never matches, so keys before the first header cannot be read or
    // written. With duplicate sections, only the first is used.
    for (const TSection& s : Sections)
        if (!s.name.isEmpty() && sameName(s.name, name))
            return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::findSection(const QString& name)
{
    // The cast is sound because this overload is only reached through a non-const object.
    return const_cast<TSection*>(std::as_const(*this).findSection(name));
}

const TIniFile::TLine* TIniFile::findKey(const QString& section, const QString& key) const
{
    const TSection* s = findSection(section);
    if (!s)
        return nullptr;
    for (const TLine& l : s->lines)
        if (l.isKey && sameName(l.key, key))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const TLine* l = findKey(section, key);
    return l ? l->value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const TLine* l = findKey(section, key);
    if (!l || l->value.isEmpty())
        return def;
    // "1" and "10" read as true; "0", "true" and "yes" read as false.
    return l->value.startsWith(QLatin1Char('1'));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const TLine* l = findKey(section, key);
    if (!l)
        return def;
    bool ok = false;
    // A value with trailing text such as "12abc", or one outside the int range, fails the
    // conversion and gives the default.
    const int v = l->value.toInt(&ok, 10);
    return ok ? v : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break would end the value and start lines of its own.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        fail(Path, QStringLiteral("[%1] %2: a value must not contain a line break").arg(section, key));
    TSection* s = findSection(section);
    if (!s) {
        // A new section has an empty header, so Serialize writes it as "[section]" at the end of
        // the file.
        Sections.push_back(TSection{section, {}, {}});
        s = &Sections.back();
    }
    // Only the first matching key is updated; later duplicates keep their raw text and still
    // appear in the file.
    for (TLine& l : s->lines) {
        if (l.isKey && sameName(l.key, key)) {
            l.value = value;
            l.rewritten = true;
            return;
        }
    }
    // After the section's last key (at its end when it has none), so that
    // comments trailing the keys stay trailing.
    auto pos = s->lines.end();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->isKey)
            pos = it + 1;
    TLine entry;
    entry.isKey = true;
    entry.key = key;
    entry.value = value;
    entry.rewritten = true;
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
    static const QByteArray eol("\r\n");
    QByteArray out;
    bool first = true;
    for (const TSection& s : Sections) {
        // The separating CR LF comes before every section but the first, which gives one empty
        // line between sections and none at the end.
        if (!first)
            out += eol;
        first = false;
        if (!s.header.isEmpty())
            out += s.header + eol;
        else if (!s.name.isEmpty())
            out += '[' + s.name.toUtf8() + ']' + eol;
        for (const TLine& l : s.lines) {
            // A rewritten line loses its original spacing and encoding. For example, "Vin = 380"
            // read and written back becomes "Vin=380".
            if (l.rewritten)
                out += l.key.toUtf8() + '=' + l.value.toUtf8();
            else
                out += l.raw;
            out += eol;
        }
    }
    return out;
}

void TIniFile::UpdateFile() const
{
    const QString dir = QFileInfo(Path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        fail(Path, QStringLiteral("Could not create directory \"%1\"").arg(dir));

    WriteFileAtomically(Path, Serialize());
}

}  // namespace srccalc
