#pragma once
// Pure pieces of an e-mail: address lists, header encoding, quoted-printable bodies and the
// HTML document the sending service wraps a body in. No network, no database.

#include "uExceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An address that would break the message (a line break or NUL inside it).
class EMailAddressError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EMailAddressError"); }
};

struct TMailAddress {
    QString Name;      // display name, may be empty
    QString Address;   // the bare address, as typed
};

// Splits "a@x.es, Ana Pérez <b@y.es>; \"Ruiz, Luis\" <c@z.es>" at commas and semicolons outside
// quotes and angle brackets; empty entries are skipped. Raises EMailAddressError when the text
// holds CR, LF or NUL, or an entry has no address.
QList<TMailAddress> ParseAddressList(const QString& text);

// Header value for a list of addresses: "Name <addr>" entries joined by ", ", names encoded
// as the mail standard requires when they are not plain ASCII or too long for one line
// (then folded, as EncodeHeaderText folds).
QByteArray FormatAddressList(const QList<TMailAddress>& addresses);

// Unstructured header text (a subject): CR, LF and NUL become blanks; text that is not plain
// printable ASCII, or too long for one line, goes as UTF-8 encoded words, folded.
QByteArray EncodeHeaderText(const QString& text);

// Quoted-printable body: CR LF pairs are the line breaks, every other byte survives decoding
// unchanged; lines of at most 76 characters, the last one ended by a (soft) line break.
QByteArray QuotedPrintable(const QByteArray& data);

// ---- the sending service's body rules -----------------------------------------------------

// HTML goes out when there is a signature or the body carries block tags.
bool EsModoHtml(const QString& AFirma, const QString& ACuerpo);
// The body as HTML: unchanged when it already carries tags, else escaped with "<br>" breaks.
QString CuerpoComoHtml(const QString& ACuerpo);
// The whole HTML document: styled body, separator line, signature.
QString DocumentoHtml(const QString& ACuerpoHtml, const QString& AFirma);

// ---- template tags ----------------------------------------------------------------------------

// What the tags of the subject and body templates stand for in one message.
struct TEtiquetasEnvio {
    QString Empresa;     // {empresa}
    QString Documento;   // {documento}
    QString Fecha;       // {fecha}
    QString Nombre;      // {nombre}: the recipient's name
    QString Total;       // {total}
    QString Enlace;      // {enlace}
};
// Every tag the sending editor offers replaced (matched ignoring case); a tag without a value
// goes away rather than reach the recipient as written. Other braces stay as typed.
QString RellenarEtiquetas(const QString& ATexto, const TEtiquetasEnvio& AValores);
