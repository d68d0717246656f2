#pragma once
// Striped rows and check-box cells, as the forms' grids draw them.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;
class TDataSet;
class TField;

// Field-name words that make a column a check-box column, in the editor and in the lists.
const QStringList& EditorCheckBoxWords();
const QStringList& ListCheckBoxWords();

// 0xF5F0EB (RGB 235, 240, 245) for odd record numbers of an active dataset, white otherwise.
QColor StripeBackground(bool dataSetActive, int recNo);
// A boolean field, or a lower-case field name containing one of `words`.
bool IsCheckBoxField(const QString& fieldName, bool isBooleanField, const QStringList& words);
// The check state a text stands for: a non-zero integer, or "S", "T", "True", "1" in any case.
bool IsCheckedText(const QString& text);
// The 14 x 14 box centred in a cell.
QRect CheckBoxRect(const QRect& cell);
// Draws the box in the widget's style.
void DrawCheckBox(QPainter& painter, const QRect& cell, bool checked, const QWidget* widget);

// Paints a cell of a dataset grid after the grid's own drawing: the striped background
// unless selected, then a check box for a check-box column or one line of text for a memo.
// False for any other cell, whose text the caller draws again over the new background.
bool PaintDataSetCell(QPainter& painter, const QRect& cell, const QWidget* grid, const TDataSet* dataSet, int row,
                      const TField* field, Qt::Alignment alignment, bool selected, const QStringList& words);
