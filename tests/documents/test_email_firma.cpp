// Signatures and bodies typed as plain text, turned into HTML; images as data URIs.

#include "QtPrinters.h"
#include "TempDir.h"
#include "uFirmaHtml.h"

#include <gtest/gtest.h>

namespace {
// Tail of a web link's opening tag: it opens in a new tab with the link style. Mail links use M1,
// the same style without a target.
const QString A1 = QStringLiteral("\" target=\"_blank\" style=\"color: #2563eb; text-decoration: none;\">");
const QString M1 = QStringLiteral("\" style=\"color: #2563eb; text-decoration: none;\">");
QString Web(const QString& href, const QString& text) { return "<a href=\"" + href + A1 + text + "</a>"; }
QString Mail(const QString& address) { return "<a href=\"mailto:" + address + M1 + address + "</a>"; }
}  // namespace

// Per these cases, blank text counts as HTML. Otherwise the trimmed text must start with a block
// tag such as p, div, table or a doctype, in any case, and end with a closing tag. A text that
// only starts or only ends that way, or uses span, is plain.
TEST(FirmaHtml, EsHtml)
{
    struct Case {
        QString Text;
        bool Html;
    } cases[] = {
        {"", true},
        {"   \r\n ", true},
        {"<div>x</div>", true},
        {"  <P>Hola</P>  ", true},
        {"<!DOCTYPE html><html></html>", true},
        {"<table><tr><td>x</td></tr></table>", true},
        {"<div>sin cierre", false},
        {"Hola <p>x</p>", false},
        {"<span>x</span>", false},
        {"<b>Ana</b></p>", false},
        {"Ana Pérez\r\nPanadería Sol", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EsHtml(c.Text), c.Html) << c.Text.toStdString();
}

// Punctuation after a link (",", ").", ";") stays outside the anchor, and a scheme in capitals is
// kept as written. Addresses inside quotes or parentheses, a dot before "@", or a missing local
// part or domain name are left as plain text. Runs of blanks are kept.
TEST(FirmaHtml, EnlazarUrls)
{
    struct Case {
        QString Line, Html;
    } cases[] = {
        {"Visite www.sol.es, gracias", "Visite " + Web("http://www.sol.es", "www.sol.es") + ", gracias"},
        {"https://Sol.es/pedidos?id=1).", Web("https://Sol.es/pedidos?id=1", "https://Sol.es/pedidos?id=1") + ")."},
        {"HTTP://SOL.ES", Web("HTTP://SOL.ES", "HTTP://SOL.ES")},
        {"Escriba a ventas@sol.es;", "Escriba a " + Mail("ventas@sol.es") + ";"},
        {"juan.perez@sol.es", "juan.perez@sol.es"},
        {"@sol.es a@.es a@b.es", "@sol.es a@.es " + Mail("a@b.es")},
        {"dos  blancos   aquí ", "dos  blancos   aquí "},
        {"\"www.sol.es\"", "\"www.sol.es\""},
        {"(www.sol.es)", "(www.sol.es)"},
        {"...", "..."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EnlazarUrls(c.Line), c.Html) << c.Line.toStdString();
}

// Blank lines are dropped, lines are trimmed, and a lone CR also splits lines. The first text line
// is bold, later ones are normal, and in these cases the last line, when a third one exists, takes
// the small legal style. Image and rule lines are wrapped in a margin div and do not count as the
// first line. A <p> line is kept unchanged and does count, so the "Ana" that follows it is normal.
TEST(FirmaHtml, FirmaTextoAHtml)
{
    const QString open = "<div style=\"font-family: 'Segoe UI', Arial, Helvetica, sans-serif; font-size: 13px; color: #333333; "
                         "line-height: 1.5;\">\r\n";
    const QString bold = "  <p style=\"margin: 0 0 3px 0; font-weight: bold; color: #1e3a8a; font-size: 14px;\">";
    const QString normal = "  <p style=\"margin: 0 0 2px 0; font-size: 12.5px; color: #334155;\">";
    const QString legal = "  <p style=\"margin: 8px 0 0 0; font-size: 11px; color: #94a3b8; line-height: 1.35; border-top: 1px "
                          "solid #e2e8f0; padding-top: 6px;\">";
    struct Case {
        QString Text, Html;
    } cases[] = {
        {"  \r\n ", ""},
        {"Ana Pérez\r\nwww.sol.es\r\nEste correo es confidencial.",
         open + bold + "Ana Pérez</p>\r\n" + normal + Web("http://www.sol.es", "www.sol.es") + "</p>\r\n" + legal +
             "Este correo es confidencial.</p>\r\n</div>"},
        {"\n  \n  Panadería Sol  \rTel. 600\n\nAVISO LEGAL: datos\n",
         open + bold + "Panadería Sol</p>\r\n" + normal + "Tel. 600</p>\r\n" + legal + "AVISO LEGAL: datos</p>\r\n</div>"},
        {"<img src=\"data:x\">\r\nAna\r\n<hr>", open + "  <div style=\"margin: 6px 0;\"><img src=\"data:x\"></div>\r\n" + bold +
                                                    "Ana</p>\r\n  <div style=\"margin: 6px 0;\"><hr></div>\r\n</div>"},
        {"<p>Ya es HTML</p>\r\nAna", open + "  <p>Ya es HTML</p>\r\n" + normal + "Ana</p>\r\n</div>"},
    };
    for (const Case& c : cases) EXPECT_EQ(FirmaTextoAHtml(c.Text), c.Html) << c.Text.toStdString();
}

// Blank input gives an empty string. Each line is trimmed into a paragraph, an inner blank line
// becomes an &nbsp; paragraph, a line ending in <br> is kept raw with its indent, and a trailing
// empty line is dropped.
TEST(FirmaHtml, CuerpoTextoAHtml)
{
    const QString open = "<div style=\"font-family: 'Segoe UI', Arial, Helvetica, sans-serif; font-size: 13.5px; color: #222222; "
                         "line-height: 1.6;\">\r\n";
    const QString p = "  <p style=\"margin: 0 0 10px 0;\">";
    EXPECT_EQ(CuerpoTextoAHtml(QStringLiteral(" \n ")), QString());
    EXPECT_EQ(CuerpoTextoAHtml(QStringLiteral("Estimado cliente,\r\n\r\n  Vea www.sol.es  \nLínea<br>\n")),
              open + p + "Estimado cliente,</p>\r\n" + p + "&nbsp;</p>\r\n" + p + "Vea " + Web("http://www.sol.es", "www.sol.es") +
                  "</p>\r\n  Línea<br>\r\n</div>");
}

// The MIME type comes from the extension regardless of case, and an extension not listed here
// (.webp) falls back to image/jpeg.
TEST(FirmaHtml, ImagesBecomeDataUris)
{
    TempDir dir;
    const QByteArray png("\x89PNG\r\n\x1a\n\0\1\2\xff", 12);
    struct Case {
        QString File, Mime;
    } cases[] = {
        {"logo.PNG", "image/png"}, {"a.jpg", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"a.gif", "image/gif"},
        {"a.bmp", "image/bmp"},    {"a.svg", "image/svg+xml"}, {"a.webp", "image/jpeg"},
    };
    for (const Case& c : cases) {
        const QString path = dir.Write(c.File, png);
        EXPECT_EQ(ImagenABase64Html(path), "<img src=\"data:" + c.Mime + ";base64," + QString::fromLatin1(png.toBase64()) +
                                               "\" style=\"max-width:250px; height:auto; margin: 4px 0;\" alt=\"Logo\" />");
    }
    const QByteArray big(100000, 'x');
    const QString html = ImagenABase64Html(dir.Write(QStringLiteral("big.png"), big));
    // 100,000 bytes still give a single base64 line, and a missing file gives an empty string.
    EXPECT_FALSE(html.contains(QLatin1Char('\n')));
    EXPECT_TRUE(html.contains(QString::fromLatin1(big.toBase64())));
    EXPECT_EQ(ImagenABase64Html(dir.Path(QStringLiteral("no.png"))), QString());
}
