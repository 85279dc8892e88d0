// Parameter files: a small INI reader and writer that keeps everything a file
// already holds (other sections, other keys, comments) in place, so that saving
// into a colleague's file changes only our keys.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace srccalc {

class TIniFile {
public:
    // Reads `path`; a missing file reads as an empty one. UTF-8 (with or
    // without its byte-order mark) and UTF-16 with its byte-order mark are
    // read. Throws std::runtime_error("path: reason") when the file exists
    // but cannot be read or holds binary data (no parameter file).
    explicit TIniFile(QString path);

    const QString& FileName() const { return Path; }
    // Where UpdateFile writes: Save As keeps what the file read holds and
    // writes it under the new name.
    void SetFileName(const QString& path) { Path = path; }

    // Section and key names match without regard to case. A line that is not
    // valid UTF-8 reads as Latin-1 (older editors on Windows write "5\xb5" for
    // 5 µ).
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // True when the value begins with '1'; any other non-empty value is false.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // A value that is not a decimal 32-bit integer yields the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;

    // Updates the key in place, or appends it to its section, or appends the
    // section at the end of the file. Throws std::runtime_error for a value
    // with a line break, which would write lines of its own.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // The file's text: CR LF line ends, one empty line between sections, none
    // after the last, no byte-order mark, UTF-8 (a UTF-16 file read is
    // written as UTF-8).
    QByteArray Serialize() const;

    // Writes through a temporary file in the same folder that replaces the
    // old file only once it is complete, so a failure never leaves a damaged
    // file. Creates a missing folder. Throws std::runtime_error("path: reason").
    void UpdateFile() const;

private:
    // Every line keeps the bytes it was read with: a line this program does
    // not write (a colleague's notes in Latin-1, a comment, a key of someone
    // else's) goes back into the file byte for byte.
    struct TLine {
        bool isKey = false;
        QString key;       // key lines
        QString value;     // key lines
        QByteArray raw;    // as read; empty for a key added by WriteString
        bool rewritten = false;  // written as key=value in UTF-8, not as read
    };
    struct TSection {
        QString name;       // empty for lines before the first section header
        QByteArray header;  // the header line as read; empty for a new section
        std::vector<TLine> lines;
    };

    const TSection* findSection(const QString& name) const;
    TSection* findSection(const QString& name);
    const TLine* findKey(const QString& section, const QString& key) const;
    QByteArray textOf(const QByteArray& bytes) const;
    void parse(const QByteArray& bytes);

    QString Path;
    std::vector<TSection> Sections;
};

}  // namespace srccalc
