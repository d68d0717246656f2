/*
 * Turns the plain text of signatures and message bodies into styled HTML for e-mail. EsHtml tells
 * whether a text already looks like HTML. FirmaTextoAHtml and CuerpoTextoAHtml split the text into
 * trimmed lines with Lines and wrap each line in a paragraph, with addresses made into links by
 * EnlazarUrls. Lines that already contain markup are passed through unchanged. The remaining
 * functions embed an image file as a base64 data URI, build a default signature for a company name
 * and wrap a signature in a preview page.
 */
#include "uFirmaHtml.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Line separator used in every piece of HTML generated here.
const QString CRLF = QStringLiteral("\r\n");
const QString LinkStyle = QStringLiteral("style=\"color: #2563eb; text-decoration: none;\">");

// The comparison is case-sensitive, so callers pass lowercased text.
bool StartsWithAny(const QString& s, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

bool ContainsAny(const QString& s, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (s.contains(QLatin1String(p))) return true;
    return false;
}

// Lines split at CR LF, LF or CR; a final line break ends the last line and adds none.
QStringList Lines(const QString& text)
{
    // "\r\n" is tried first so that the pair counts as one break. For example, "a\r\nb\n" gives
    // ["a", "b"].
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Only one trailing empty line is dropped. For example, "a\n\n" gives ["a", ""].
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

bool EsHtml(const QString& AText)
{
    const QString s = AText.trimmed().toLower();
    // A blank text counts as HTML.
    if (s.isEmpty()) return true;
    // The text needs both a known opening tag at its start and a closing tag anywhere; "<p>hola"
    // without "</p>" does not count. The "<p" prefix also matches any other tag name that starts
    // with p.
    return StartsWithAny(s, {"<div", "<!doctype", "<html", "<table", "<p"}) &&
           ContainsAny(s, {"</div>", "</html>", "</table>", "</p>"});
}

QString EnlazarUrls(const QString& ALine)
{
    static const QString trailing = QStringLiteral(".,;:)]>'\"");
    // Splits on single spaces only, so tabs do not separate words. join puts the spaces back
    // exactly as they were.
    QStringList pieces = ALine.split(QLatin1Char(' '));
    for (QString& piece : pieces) {
        qsizetype end = piece.size();
        while (end > 0 && trailing.contains(piece.at(end - 1))) --end;
        const QString suffix = piece.mid(end);
        const QString word = piece.left(end);
        const QString lower = word.toLower();
        const qsizetype at = lower.indexOf(QLatin1Char('@'));
        const qsizetype dot = lower.indexOf(QLatin1Char('.'));
        QString linked;
        if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
            linked = QStringLiteral("<a href=\"") + word + QStringLiteral("\" target=\"_blank\" ") + LinkStyle + word + QStringLiteral("</a>");
        else if (lower.startsWith(QLatin1String("www.")))
            linked = QStringLiteral("<a href=\"http://") + word + QStringLiteral("\" target=\"_blank\" ") + LinkStyle + word +
                     QStringLiteral("</a>");
        else if (at >= 1 && dot > at + 1)
            linked = QStringLiteral("<a href=\"mailto:") + word + QStringLiteral("\" ") + LinkStyle + word + QStringLiteral("</a>");
        else
            linked = word;
        piece = linked + suffix;
    }
    return pieces.join(QLatin1Char(' '));
}

QString FirmaTextoAHtml(const QString& AText)
{
    // A blank signature gives an empty string, not an empty div.
    if (AText.trimmed().isEmpty()) return {};
    QString out = QStringLiteral("<div style=\"font-family: 'Segoe UI', Arial, Helvetica, sans-serif; font-size: 13px; "
                                 "color: #333333; line-height: 1.5;\">") + CRLF;
    // The first plain-text line gets the bold heading style. A line that starts with <p or <div
    // also uses up that place; image, table and rule lines do not.
    bool firstLine = true;
    for (const QString& raw : Lines(AText)) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const QString lower = line.toLower();
        // Checked before the other cases, so a line with an image is always wrapped in a spaced
        // div, even if it starts with <p.
        if (ContainsAny(lower, {"<img", "<table", "<hr"})) {
            out += QStringLiteral("  <div style=\"margin: 6px 0;\">") + line + QStringLiteral("</div>") + CRLF;
        } else if (StartsWithAny(lower, {"<p", "<div"})) {
            out += QStringLiteral("  ") + line + CRLF;
            firstLine = false;
        } else {
            const QString linked = EnlazarUrls(line);
            // Checked before the heading case and it leaves firstLine set. A legal-notice line at
            // the top is styled as small print and the next plain line still becomes the heading.
            if (ContainsAny(lower, {"confidencial", "aviso legal", "rgpd", "lopd", "este mensaje", "destinatario"})) {
                out += QStringLiteral("  <p style=\"margin: 8px 0 0 0; font-size: 11px; color: #94a3b8; line-height: 1.35; "
                                      "border-top: 1px solid #e2e8f0; padding-top: 6px;\">") + linked + QStringLiteral("</p>") + CRLF;
            } else if (firstLine) {
                out += QStringLiteral("  <p style=\"margin: 0 0 3px 0; font-weight: bold; color: #1e3a8a; font-size: 14px;\">") +
                       linked + QStringLiteral("</p>") + CRLF;
                firstLine = false;
            } else {
                out += QStringLiteral("  <p style=\"margin: 0 0 2px 0; font-size: 12.5px; color: #334155;\">") + linked +
                       QStringLiteral("</p>") + CRLF;
            }
        }
    }
    return out + QStringLiteral("</div>");
}

QString CuerpoTextoAHtml(const QString& AText)
{
    if (AText.trimmed().isEmpty()) return {};
    QString out = QStringLiteral("<div style=\"font-family: 'Segoe UI', Arial, Helvetica, sans-serif; font-size: 13.5px; "
                                 "color: #222222; line-height: 1.6;\">") + CRLF;
    for (const QString& raw : Lines(AText)) {
        const QString line = raw.trimmed();
        // Unlike the signature, blank lines are kept here as spacer paragraphs.
        if (line.isEmpty())
            out += QStringLiteral("  <p style=\"margin: 0 0 10px 0;\">&nbsp;</p>") + CRLF;
        else if (ContainsAny(line.toLower(), {"<p", "<div", "<br"}))
            out += QStringLiteral("  ") + line + CRLF;
        else
            out += QStringLiteral("  <p style=\"margin: 0 0 10px 0;\">") + EnlazarUrls(line) + QStringLiteral("</p>") + CRLF;
    }
    return out + QStringLiteral("</div>");
}

QString ImagenABase64Html(const QString& AFile)
{
    // A missing path, a folder or an unreadable file gives an empty string.
    if (!QFileInfo(AFile).isFile()) return {};
    const QString ext = QFileInfo(AFile).suffix().toLower();
    // Any extension not listed below, including jpg, gets image/jpeg.
    QString mime = QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png")) mime = QStringLiteral("image/png");
    else if (ext == QLatin1String("gif")) mime = QStringLiteral("image/gif");
    else if (ext == QLatin1String("bmp")) mime = QStringLiteral("image/bmp");
    else if (ext == QLatin1String("svg")) mime = QStringLiteral("image/svg+xml");
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The whole file is read into memory. Base64 output is plain ASCII, so reading it as Latin-1
    // loses nothing.
    return QStringLiteral("<img src=\"data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(f.readAll().toBase64()) +
           QStringLiteral("\" style=\"max-width:250px; height:auto; margin: 4px 0;\" alt=\"Logo\" />");
}

QString FirmaPredeterminada(const QString& AEmpresa)
{
    // The company name is inserted into the markup as given.
    return QStringLiteral("<div style=\"font-family: Segoe UI, Arial, sans-serif; font-size: 13px; color: #333333; line-height: 1.5;\">\r\n"
                          "  <p style=\"margin: 0; font-weight: bold; color: #1e3a8a;\">") +
           AEmpresa + QStringLiteral("</p>") + CRLF +
           QStringLiteral("  <p style=\"margin: 0; color: #64748b;\">Departamento de Administración y Facturación</p>") + CRLF +
           QStringLiteral("  <p style=\"margin: 4px 0; font-size: 11px; color: #94a3b8;\">") +
           QStringLiteral("Este mensaje y sus archivos adjuntos son confidenciales. Si lo ha recibido por error, por favor "
                          "notifíquelo al remitente.</p>") +
           CRLF + QStringLiteral("</div>");
}

QString DocumentoVistaPreviaFirma(const QString& AFirmaHtml)
{
    // Wraps the signature in a complete page with a white card, for preview.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>Vista Previa de Firma</title><style>body { "
                          "font-family: Segoe UI, Arial, sans-serif; padding: 20px; background-color: #f8fafc; }</style></head><body>"
                          "<div style=\"background: white; padding: 24px; border-radius: 8px; border: 1px solid #e2e8f0; "
                          "max-width: 650px;\"><h4 style=\"color: #475569; margin-top: 0;\">Vista Previa de la Firma de Correo</h4>"
                          "<hr style=\"border: none; border-top: 1px solid #cbd5e1; margin: 15px 0;\">") +
           AFirmaHtml + QStringLiteral("</div></body></html>");
}
