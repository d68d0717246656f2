/*
 * Builds the parts of an outgoing mail message. Address lists are parsed from user text into
 * TMailAddress values and written back as header bytes. Header text becomes plain ASCII or UTF-8
 * base64 encoded words, body bytes become quoted-printable, and plain bodies become HTML documents
 * with a signature and filled-in tags. Header output folds with CRLF plus a space, and line breaks
 * or NUL in header text are refused for addresses and blanked for names and subjects, so they
 * never start a new header line. Parse errors are thrown as EMailAddressError.
 */
#include "uMailFormat.h"

#include <QRegularExpression>

namespace {

// Only 0x20 to 0x7E count, so a tab or any accented letter makes the text non-plain.
bool IsPlainAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

bool HasBreakingCharacter(const QString& s)
{
    for (QChar c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) return true;
    return false;
}

// Replaces each CR, LF or NUL with one space, so the length is unchanged.
QString Blanked(QString s)
{
    for (QChar& c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) c = QLatin1Char(' ');
    return s;
}

// Encoded words of at most 75 characters, never splitting a character.
QList<QByteArray> EncodedWords(const QString& text)
{
    // 10 prefix characters, 60 base64 characters and 2 suffix characters make a 72-character word.
    static const QByteArray prefix = "=?UTF-8?B?";
    static const QByteArray suffix = "?=";
    const int maxData = 45;   // bytes whose base64 (60 characters) fits in one word
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken as one unit, so its four UTF-8 bytes are never split between
        // words.
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        // The chunk is flushed before it would pass 45 bytes. After 22 two-byte characters (44
        // bytes), the 23rd would make 46, so it starts a new word. Empty text gives no words.
        if (chunk.size() + bytes.size() > maxData) {
            words << prefix + chunk.toBase64() + suffix;
            chunk.clear();
        }
        chunk += bytes;
        i += len;
    }
    if (!chunk.isEmpty()) words << prefix + chunk.toBase64() + suffix;
    return words;
}

// A header value folded at its blanks into lines of at most 72 characters; unfolding (removing
// the line breaks) gives the text back. Empty when a run without blanks is longer than that.
QByteArray FoldedAtBlanks(const QByteArray& text)
{
    constexpr qsizetype width = 72;
    QByteArray out;
    qsizetype line = 0;
    // Splitting on single blanks keeps empty words for runs of blanks, so the blanks survive.
    for (const QByteArray& word : text.split(' ')) {
        if (word.size() > width) return {};
        if (!out.isEmpty()) {
            // The break goes before the blank, so the blank opens the continuation line and
            // removing only the CRLF restores the text.
            if (line + 1 + word.size() > width) {
                out += "\r\n";
                line = 0;
            }
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

QByteArray EncodeDisplayName(const QString& name)
{
    // A non-ASCII name skips quoting and goes straight to encoded words, one per folded line.
    if (!IsPlainAscii(name)) return EncodedWords(name).join("\r\n ");
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needsQuotes = false;
    for (QChar c : name)
        if (specials.contains(c)) needsQuotes = true;
    QByteArray shown = name.toLatin1();
    // A name holding any special character is quoted, with '"' and '\' escaped by a backslash:
    // Smith, John becomes "Smith, John".
    if (needsQuotes) {
        shown = "\"";
        for (QChar c : name) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) shown += '\\';
            shown += c.toLatin1();
        }
        shown += '"';
    }
    // A long name is folded as a long subject is (a server refuses a line of more than 998
    // characters): at its blanks, or else as encoded words.
    if (shown.size() <= 60) return shown;
    const QByteArray folded = FoldedAtBlanks(shown);
    return folded.isEmpty() ? EncodedWords(name).join("\r\n ") : folded;
}

// The address inside "Name <addr>", or the entry itself.
TMailAddress ParseEntry(const QString& entry)
{
    TMailAddress a;
    // The last bracket pair is taken, so brackets inside a quoted name do not move the address.
    const int open = entry.lastIndexOf(QLatin1Char('<'));
    const int close = entry.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open) {
        a.Address = entry.mid(open + 1, close - open - 1).trimmed();
        QString name = entry.left(open).trimmed();
        const bool quoted = name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'));
        // Text after the address, or another bracket in a bare name, is a second address that
        // lacks its separator: refused rather than silently left out.
        if (!entry.mid(close + 1).trimmed().isEmpty() ||
            (!quoted && (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))))
            throw EMailAddressError(QStringLiteral("Dirección de correo no válida: %1").arg(entry.trimmed()));
        if (quoted) {
            name = name.mid(1, name.size() - 2);
            // "\"" is replaced before "\\", which undoes the quoting that EncodeDisplayName
            // applies.
            name.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
        a.Name = name;
    } else {
        a.Address = entry.trimmed();
    }
    // The address itself is checked only for being empty or holding a blank or a bracket.
    if (a.Address.isEmpty() || a.Address.contains(QLatin1Char(' ')) || a.Address.contains(QLatin1Char('<')) ||
        a.Address.contains(QLatin1Char('>')))
        throw EMailAddressError(QStringLiteral("Dirección de correo no válida: %1").arg(entry.trimmed()));
    return a;
}

}  // namespace

QList<TMailAddress> ParseAddressList(const QString& text)
{
    // Any CR, LF or NUL rejects the whole text before parsing begins; the message shows it with
    // those characters blanked.
    if (HasBreakingCharacter(text))
        throw EMailAddressError(QStringLiteral("La dirección de correo contiene un salto de línea o un carácter nulo: %1")
                                    .arg(Blanked(text).trimmed()));
    QList<TMailAddress> out;
    QString current;
    bool inQuotes = false, inAngle = false;
    auto flush = [&] {
        if (!current.trimmed().isEmpty()) out << ParseEntry(current);
        current.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && inQuotes && i + 1 < text.size()) {
            current += c;
            current += text.at(++i);
            continue;
        }
        // A quote toggles only outside brackets, and a bracket counts only outside quotes.
        if (c == QLatin1Char('"') && !inAngle) inQuotes = !inQuotes;
        else if (c == QLatin1Char('<') && !inQuotes) inAngle = true;
        else if (c == QLatin1Char('>') && !inQuotes) inAngle = false;
        else if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && !inQuotes && !inAngle) {
            flush();
            continue;
        }
        current += c;
    }
    flush();
    return out;
}

QByteArray FormatAddressList(const QList<TMailAddress>& addresses)
{
    QList<QByteArray> entries;
    for (const TMailAddress& a : addresses) {
        const QByteArray address = a.Address.toUtf8();
        // A name that is empty after blanking leaves the bare address.
        const QString name = Blanked(a.Name).trimmed();
        if (name.isEmpty()) {
            entries << address;
            continue;
        }
        // After a folded name the address starts a line of its own, so no line grows past it.
        const QByteArray shown = EncodeDisplayName(name);
        entries << shown + (shown.contains('\n') ? "\r\n <" : " <") + address + '>';
    }
    // Each entry after the first starts on a folded line of its own.
    return entries.join(",\r\n ");
}

QByteArray EncodeHeaderText(const QString& text)
{
    const QString clean = Blanked(text);
    // "Subject: " plus the value stays within the recommended 78 characters.
    if (IsPlainAscii(clean) && clean.size() <= 68 && !clean.contains(QStringLiteral("=?"))) return clean.toLatin1();
    return EncodedWords(clean).join("\r\n ");
}

QByteArray QuotedPrintable(const QByteArray& data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int lineLength = 0;
    auto put = [&](const QByteArray& piece) {
        if (lineLength + piece.size() > 75) {   // leave room for the soft break's "="
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    // CRLF pairs stay as hard breaks, while a lone CR or LF is escaped as =0D or =0A.
    for (int i = 0; i < data.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(data.at(i));
        if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        const bool atLineEnd = i + 1 == data.size() || (data.at(i + 1) == '\r' && i + 2 < data.size() && data.at(i + 2) == '\n');
        // A blank or tab just before a line end is escaped (=20, =09) so it cannot be lost as
        // trailing space. Each other byte outside 33 to 126, and '=' itself, becomes =XX, e.g.
        // UTF-8 'é' gives "=C3=A9".
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        // put adds each piece whole, so an =XX triplet is never split by a soft break.
        if (literal) put(QByteArray(1, static_cast<char>(c)));
        else {
            const char escaped[] = {'=', hex[c >> 4], hex[c & 15]};
            put(QByteArray(escaped, 3));
        }
    }
    // The transfer adds a line break after the last line: a soft one keeps it out of the data.
    if (!out.isEmpty() && !out.endsWith("\r\n")) out += "=\r\n";
    return out;
}

bool EsModoHtml(const QString& AFirma, const QString& ACuerpo)
{
    const QString lower = ACuerpo.toLower();
    // Signature text alone switches to HTML. "<br" does not count here, unlike in CuerpoComoHtml.
    return !AFirma.trimmed().isEmpty() || lower.contains(QStringLiteral("<div")) || lower.contains(QStringLiteral("<p"));
}

QString CuerpoComoHtml(const QString& ACuerpo)
{
    const QString lower = ACuerpo.toLower();
    // A body that already holds any of these tags, in any case, is returned unescaped.
    if (lower.contains(QStringLiteral("<div")) || lower.contains(QStringLiteral("<p")) || lower.contains(QStringLiteral("<br")))
        return ACuerpo;
    QString s = ACuerpo;
    // '&' is escaped first so the entities added next are not escaped again. CRLF is handled
    // before LF, so each break gives one <br>: "a<b\r\nc" becomes "a&lt;b<br>c".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    s.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return s;
}

QString DocumentoHtml(const QString& ACuerpoHtml, const QString& AFirma)
{
    // The body sits inside the styled div, while the signature follows the rule outside it and is
    // inserted as given.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body><div style=\"font-family:'Segoe UI',"
                          "Arial,Helvetica,sans-serif;font-size:13.5px;color:#222;line-height:1.6;\">") +
           ACuerpoHtml + QStringLiteral("</div>") +
           QStringLiteral("<br><hr style=\"border:none;border-top:1px solid #ccc;margin:10px 0\">") + AFirma +
           QStringLiteral("</body></html>");
}

QString RellenarEtiquetas(const QString& ATexto, const TEtiquetasEnvio& AValores)
{
    // One pass: a value that holds a tag's text is not filled in again.
    static const QRegularExpression etiqueta(QStringLiteral("\\{(empresa|documento|fecha|nombre|total|enlace)\\}"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto valor = [&AValores](const QString& nombre) -> const QString& {
        if (nombre == QLatin1String("empresa")) return AValores.Empresa;
        if (nombre == QLatin1String("documento")) return AValores.Documento;
        if (nombre == QLatin1String("fecha")) return AValores.Fecha;
        if (nombre == QLatin1String("nombre")) return AValores.Nombre;
        if (nombre == QLatin1String("total")) return AValores.Total;
        // Only "enlace" reaches here, because the pattern admits no other name.
        return AValores.Enlace;
    };
    QString out;
    qsizetype desde = 0;
    for (auto it = etiqueta.globalMatch(ATexto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(ATexto).mid(desde, m.capturedStart() - desde);
        out += valor(m.captured(1).toLower());
        desde = m.capturedEnd();
    }
    out += QStringView(ATexto).mid(desde);
    return out;
}
