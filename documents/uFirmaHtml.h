#pragma once
// Turning the plain text people type into the HTML of mail signatures and bodies, and
// embedding images in it. Pure functions: no window, no database.

#include <QString>

// Whether a text already is HTML (empty text counts as HTML).
bool EsHtml(const QString& AText);
// Links the web and mail addresses of one line; punctuation after an address stays outside.
QString EnlazarUrls(const QString& ALine);
// A plain-text signature as styled HTML: first line bold, legal notes small, links live.
QString FirmaTextoAHtml(const QString& AText);
// A plain-text body as HTML paragraphs.
QString CuerpoTextoAHtml(const QString& AText);
// An image file as an <img> with a base64 data URI; '' when the file does not exist.
QString ImagenABase64Html(const QString& AFile);
// The signature a new sending profile starts with.
QString FirmaPredeterminada(const QString& AEmpresa);
// The page that previews a signature in the browser.
QString DocumentoVistaPreviaFirma(const QString& AFirmaHtml);
