#pragma once
// The database error dialog: a coloured header naming the kind of problem, the plain message,
// and a collapsible pane with the technical details that support can ask for (copyable).

#include "uDbErrorHandler.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

// Header caption and colour of each category.
QString DbErrorHeaderCaption(TDbErrorType type);
QColor DbErrorHeaderColor(TDbErrorType type);

class TfrmDbErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDbErrorDialog(QWidget* parent = nullptr);

    // Shows the details modally through the user-interaction service; the dialog is gone
    // when it returns, also when showing it fails.
    static void ShowError(const TDbErrorDetails& ADetails);

    static constexpr int CollapsedHeight = 195;
    static constexpr int ExpandedHeight = 380;
    static constexpr int DialogWidth = 530;

    QFrame* pnlHeader;
    QLabel* lblErrorTitle;
    QFrame* pnlClient;
    QLabel* lblFriendlyMessage;
    QFrame* pnlButtons;
    QPushButton* btnAccept;
    QPushButton* btnDetails;
    QPushButton* btnCopy;
    QFrame* pnlDetails;
    QPlainTextEdit* memDetails;

    const TDbErrorDetails& Details() const { return FDetails; }
    bool IsExpanded() const { return FIsExpanded; }

public slots:
    void FormCreate();
    void FormShow();
    void btnDetailsClick();
    void btnCopyClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class TDbErrorDialogAccess;
    void LoadDetails(const TDbErrorDetails& ADetails);
    void ApplyHeaderStyle();
    void ToggleDetails();
    void SetClientHeight(int height);

    TDbErrorDetails FDetails;
    bool FIsExpanded = false;
};

// Lets the error handler (and tests) load a record into a dialog they create themselves.
class TDbErrorDialogAccess {
public:
    static void LoadDetails(TfrmDbErrorDialog& dialog, const TDbErrorDetails& details) { dialog.LoadDetails(details); }
};
