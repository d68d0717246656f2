// The pure pieces of a message: address lists, encoded headers, quoted-printable bodies and
// the HTML rules of the sending service.

#include "QtPrinters.h"
#include "uMailFormat.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Decodes what EncodeHeaderText and FormatAddressList produce (encoded words, folding).
QString DecodeHeader(QByteArray value)
{
    // Unfolds the header: CRLF followed by a space continues the line as one space.
    value.replace("\r\n ", " ");
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QString text = QString::fromLatin1(value);
    // Blanks between two encoded words do not count.
    text.replace(QRegularExpression(QStringLiteral("\\?= =\\?UTF-8\\?B\\?")), QStringLiteral("?==?UTF-8?B?"));
    QString out;
    qsizetype last = 0;
    // Bytes of adjacent encoded words are gathered before UTF-8 decoding, because one multi-byte
    // character may be split across two words and decoding each word alone would break it.
    QByteArray pending;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Plain text between words first flushes the pending bytes, so the output keeps the
        // original order.
        if (m.capturedStart() > last) {
            out += QString::fromUtf8(pending);
            pending.clear();
            out += text.mid(last, m.capturedStart() - last);
        }
        pending += QByteArray::fromBase64(m.captured(1).toLatin1());
        last = m.capturedEnd();
    }
    out += QString::fromUtf8(pending) + text.mid(last);
    return out;
}

// "=" followed by CRLF is a soft break and is dropped. "=" followed by two hex digits becomes that
// byte, so "=C3=AD" yields the bytes 0xC3 0xAD.
QByteArray DecodeQuotedPrintable(const QByteArray& qp)
{
    QByteArray out;
    for (int i = 0; i < qp.size(); ++i) {
        if (qp[i] == '=' && i + 2 < qp.size() && qp[i + 1] == '\r' && qp[i + 2] == '\n') {
            i += 2;
        } else if (qp[i] == '=' && i + 2 < qp.size()) {
            out += static_cast<char>(qp.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += qp[i];
        }
    }
    return out;
}

}  // namespace

// Entries split at commas and semicolons except inside quotes or angle brackets. Empty entries are
// dropped, an all-blank text gives an empty list, and escaped quotes inside a quoted name are
// unescaped.
TEST(MailAddresses, ListsSplitAtCommasAndSemicolonsOutsideQuotesAndBrackets)
{
    struct Case {
        QString Text;
        QStringList Names, Addresses;
    } cases[] = {
        {"ana@cliente.test", {""}, {"ana@cliente.test"}},
        {" ana@cliente.test ; luis@cliente.test,, ", {"", ""}, {"ana@cliente.test", "luis@cliente.test"}},
        {"Ana Pérez <ana@cliente.test>; \"Ruiz, Luis\" <luis@cliente.test>", {"Ana Pérez", "Ruiz, Luis"},
         {"ana@cliente.test", "luis@cliente.test"}},
        {"\"Dice \\\"hola\\\"\" <x@y.test>", {"Dice \"hola\""}, {"x@y.test"}},
        {"\"Caja <1>\" <x@y.test>", {"Caja <1>"}, {"x@y.test"}},
        {"   ", {}, {}},
    };
    for (const Case& c : cases) {
        const QList<TMailAddress> list = ParseAddressList(c.Text);
        ASSERT_EQ(list.size(), c.Addresses.size()) << c.Text.toStdString();
        for (int i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].Name, c.Names[i]) << c.Text.toStdString();
            EXPECT_EQ(list[i].Address, c.Addresses[i]) << c.Text.toStdString();
        }
    }
}

// CR, LF or NUL anywhere, empty brackets, a blank inside an address, two addresses with no
// separator, and an unclosed quote each throw EMailAddressError.
TEST(MailAddresses, LineBreaksNulAndBrokenEntriesAreRefused)
{
    for (const QString& text : {QStringLiteral("ana@x.test\r\nBcc: otro@x.test"), QStringLiteral("ana@x.test\nluis@x.test"),
                                QStringLiteral("ana@x.test\rX"), QString::fromUtf16(u"ana@x.test\u0000b", 12),
                                QStringLiteral("Ana <>"), QStringLiteral("ana @x.test"),
                                // a second address without its separator would be lost without a word
                                QStringLiteral("Ana <ana@x.test> luis@x.test"), QStringLiteral("<ana@x.test> <luis@x.test>"),
                                QStringLiteral("\"Ana <ana@x.test>, luis@x.test")}) {
        EXPECT_THROW(ParseAddressList(text), EMailAddressError) << text.toStdString();
    }
    try {
        ParseAddressList(QStringLiteral("ana@x.test\r\nBcc: otro@x.test"));
    } catch (const EMailAddressError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La dirección de correo contiene un salto de línea")));
        // The error text must not itself contain a line break.
        EXPECT_FALSE(e.Message().contains(QLatin1Char('\n')));
    }
}

// Each subject is encoded as printable ASCII plus CR and LF, with every line at most 78 bytes, and
// decodes back to the original.
TEST(MailHeaders, NamesAndSubjectsTravelAsAsciiAndDecodeBack)
{
    const QString subjects[] = {
        QStringLiteral("Pedido_123"),
        QStringLiteral("Envío de documento de Panadería Sol - Ref: Pedido_123 ñ €"),
        QStringLiteral("Emoji 🥐 y acentos áéíóú repetidos ") + QString(80, QLatin1Char('x')),
        QString(120, QLatin1Char('a')),
    };
    for (const QString& s : subjects) {
        const QByteArray encoded = EncodeHeaderText(s);
        for (char ch : encoded) EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F));
        for (const QByteArray& line : encoded.split('\n')) EXPECT_LE(line.size(), 78);
        EXPECT_EQ(DecodeHeader(encoded), s);
    }
    // CR and LF each become a blank, so "\r\n" turns into two spaces and the injected "Bcc:" stays
    // inside the subject text.
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Hola\r\nBcc: otro@x.test")), QByteArray("Hola  Bcc: otro@x.test"));

    const QByteArray from = FormatAddressList({{QStringLiteral("Panadería Sol"), QStringLiteral("envios@sol.test")},
                                               {QStringLiteral("Ruiz, Luis"), QStringLiteral("luis@x.test")},
                                               {QString(), QStringLiteral("ana@x.test")}});
    // Entries are joined by a comma and a folded CRLF plus space. A name containing a comma is
    // quoted, and an entry without a name is the bare address.
    EXPECT_TRUE(from.endsWith(",\r\n \"Ruiz, Luis\" <luis@x.test>,\r\n ana@x.test"));
    // The first name is not ASCII, so it is encoded and decodes to "name <address>".
    EXPECT_EQ(DecodeHeader(from.left(from.indexOf(','))), QStringLiteral("Panadería Sol <envios@sol.test>"));

    // A long plain name is folded as a subject is: no line beyond what a server accepts.
    for (const QString& largo : {QStringLiteral("Obrador central de pasteleria ").repeated(40).trimmed(),
                                 QStringLiteral("\"Sol\", S.L. ").repeated(100).trimmed(), QStringLiteral("x").repeated(1200),
                                 QStringLiteral("Panadería ").repeated(120).trimmed()}) {
        const QByteArray remitente = FormatAddressList({{largo, QStringLiteral("envios@sol.test")}});
        for (const QByteArray& line : remitente.split('\n')) EXPECT_LE(line.size(), 78) << largo.left(20).toStdString();
        QString decoded = DecodeHeader(remitente);
        if (decoded.startsWith(QLatin1Char('"')))   // the quoted form: unquoted as a reader does
            decoded = decoded.mid(1, decoded.lastIndexOf(QLatin1Char('"')) - 1).replace(QStringLiteral("\\\""), QStringLiteral("\"")) +
                      decoded.mid(decoded.lastIndexOf(QLatin1Char('"')) + 1);
        EXPECT_EQ(decoded, largo + QStringLiteral(" <envios@sol.test>"));
    }
}

// Every byte value from 0 to 255 must round-trip. Each encoded line holds at most 76 characters
// before its CR, and no line ends in a blank or a tab.
TEST(MailBodies, QuotedPrintableKeepsEveryByteInShortLines)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    const QByteArray samples[] = {
        QByteArray("a < b & c\r\nsegunda l\xC3\xADnea \r\n"),
        QByteArray("trailing blank \r\nand tab\t"),
        QByteArray(300, 'x') + "=" + QByteArray(100, ' ') + "\n.\r\n",
        all,
    };
    for (const QByteArray& s : samples) {
        const QByteArray qp = QuotedPrintable(s);
        EXPECT_EQ(DecodeQuotedPrintable(qp), s);
        for (const QByteArray& line : qp.split('\n')) {
            EXPECT_LE(line.size(), 77);   // 76 characters and the CR
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            EXPECT_FALSE(text.endsWith(' ') || text.endsWith('\t'));
        }
    }
}

// Per these cases, HTML mode is on when the signature is not blank or the body contains a block
// tag such as <P> or <Div>. CuerpoComoHtml escapes a plain body and turns line breaks into <br>,
// but keeps a body that already has block tags or <br> unchanged, "&" included.
TEST(MailBodies, HtmlModeEscapingAndDocument)
{
    struct Case {
        QString Firma, Cuerpo;
        bool Html;
        QString CuerpoHtml;
    } cases[] = {
        {"<p>Firma</p>", "a < b & c\r\nsegunda\nterce>ra", true, "a &lt; b &amp; c<br>segunda<br>terce&gt;ra"},
        {"", "<P>Hola</P>", true, "<P>Hola</P>"},
        {"", "Texto <Div>bloque</div>", true, "Texto <Div>bloque</div>"},
        {"", "Hola<br>adiós", false, "Hola<br>adiós"},
        {"  ", "solo texto", false, "solo texto"},
        {"x", "uno<br>dos & tres", true, "uno<br>dos & tres"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EsModoHtml(c.Firma, c.Cuerpo), c.Html) << c.Cuerpo.toStdString();
        EXPECT_EQ(CuerpoComoHtml(c.Cuerpo), c.CuerpoHtml) << c.Cuerpo.toStdString();
    }
    // The body goes in a styled div, followed by a rule and then the signature.
    EXPECT_EQ(DocumentoHtml(QStringLiteral("B"), QStringLiteral("<p>F</p>")),
              QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body><div style=\"font-family:'Segoe UI',"
                             "Arial,Helvetica,sans-serif;font-size:13.5px;color:#222;line-height:1.6;\">B</div><br><hr style="
                             "\"border:none;border-top:1px solid #ccc;margin:10px 0\"><p>F</p></body></html>"));
}

// Tags match regardless of case, and tags left unset ({total}, {enlace}) become empty. Unknown
// tags and an unclosed brace stay as written. Filling takes one pass, so the "{fecha}" inside the
// document value is not replaced.
TEST(MailTemplates, EveryOfferedTagIsFilledInOnePass)
{
    TEtiquetasEnvio e;
    e.Empresa = QStringLiteral("Panadería Sol");
    e.Documento = QStringLiteral("Pedido_123 {fecha}");
    e.Fecha = QStringLiteral("13/12/2026");
    e.Nombre = QStringLiteral("Ana");
    const struct {
        const char* plantilla;
        const char* enviado;
    } cases[] = {
        {"Envío de documento de {empresa} - Ref: {documento}", "Envío de documento de Panadería Sol - Ref: Pedido_123 {fecha}"},
        {"{FECHA}: hola {Nombre}", "13/12/2026: hola Ana"},
        {"Total {total}{enlace}.", "Total ."},
        {"{otra} y {empresa", "{otra} y {empresa"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RellenarEtiquetas(QString::fromUtf8(c.plantilla), e), QString::fromUtf8(c.enviado)) << c.plantilla;
}
