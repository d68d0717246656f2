#pragma once
// Every question, message, dialog and desktop action of the screens goes through one service,
// so that handlers run the same with no window shown: people get real Qt dialogs, tests and
// headless runs get a scripted service that records each request and answers from a queue.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QWidget;
class QProgressDialog;

// Modal results, with the numbers the callers compare against.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class TMessageKind { Information, Confirmation, Warning, Error };
enum class TButtons { Ok, YesNo, YesNoCancel };

enum class TRequestKind { Message, InputQuery, OpenFile, SaveFile, Folder, ShowModal, OpenWithDesktop };

struct TInteractionRequest {
    TRequestKind Kind = TRequestKind::Message;
    TMessageKind MessageKind = TMessageKind::Information;
    TButtons Buttons = TButtons::Ok;
    QString Caption;
    QString Text;      // message text, input prompt, dialog filter, path to open, window name
    QString Value;     // the input's initial value or the proposed file name
};

class TUserInteraction {
public:
    virtual ~TUserInteraction() = default;

    // Message box; returns mrOk, mrYes, mrNo or mrCancel.
    virtual int Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons) = 0;
    // One-line input; false on cancel, `value` holds the answer on OK.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // File dialogs; an empty result is a cancel. `filter` uses "Text (*.x)|*.x|..." pairs.
    virtual QString OpenFile(const QString& caption, const QString& filter, const QString& initial) = 0;
    virtual QString SaveFile(const QString& caption, const QString& filter, const QString& defaultExt,
                             const QString& proposed) = 0;
    virtual QString SelectFolder(const QString& caption, const QString& initial) = 0;
    // Shows a window modally and returns its modal result.
    virtual int ShowModal(QWidget* window) = 0;
    // Opens a file or folder with the desktop's associated program.
    virtual bool OpenWithDesktop(const QString& path) = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // Progress of long work ("recipe 3 of 12"); no answer is expected.
    virtual void ShowProgress(const QString& caption, const QString& text, int position, int total) = 0;
    virtual void HideProgress() = 0;

    // Shorthands for the four kinds of message box.
    void ShowInformation(const QString& text, const QString& caption = {});
    void ShowWarning(const QString& text, const QString& caption = {});
    void ShowError(const QString& text, const QString& caption = {});
    bool Confirm(const QString& text, const QString& caption = {});   // Yes/No; true only on Yes
};

// The service in use; a Qt one unless a test or a headless program installs another.
TUserInteraction& UI();
// Installs a service (ownership passes) and returns the previous one.
std::unique_ptr<TUserInteraction> SetUserInteraction(std::unique_ptr<TUserInteraction> service);

// Runs an event handler the way the application's default error display does: an error of
// the program is shown in an error box and goes no further; a database error goes through
// the error translator and its dialog.
void RunHandler(const std::function<void()>& handler);


class TQtUserInteraction : public TUserInteraction {
public:
    TQtUserInteraction();
    ~TQtUserInteraction() override;
    int Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFile(const QString& caption, const QString& filter, const QString& initial) override;
    QString SaveFile(const QString& caption, const QString& filter, const QString& defaultExt,
                     const QString& proposed) override;
    QString SelectFolder(const QString& caption, const QString& initial) override;
    int ShowModal(QWidget* window) override;
    bool OpenWithDesktop(const QString& path) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ShowProgress(const QString& caption, const QString& text, int position, int total) override;
    void HideProgress() override;

private:
    std::unique_ptr<QProgressDialog> FProgress;
};

// Records every request; answers each from the queue of expected answers. A request with no
// answer queued is recorded as unexpected and answered as a cancel (OK for plain messages).
class TScriptedUserInteraction : public TUserInteraction {
public:
    struct TAnswer {
        int Result = mrOk;    // modal result, or mrOk/mrCancel for dialogs
        QString Value;        // input text or chosen path
    };

    void Expect(int result, const QString& value = {}) { FAnswers.push_back({result, value}); }
    // Plain information/warning/error messages need no queued answer when this is on.
    bool AutoAcknowledgeMessages = false;
    // Called with each window shown modally, while it is "open": a test looks at it, shows it
    // or clicks its buttons there.
    std::function<void(QWidget*)> OnShowModal;

    const QList<TInteractionRequest>& Requests() const { return FRequests; }
    const QStringList& Unexpected() const { return FUnexpected; }
    size_t PendingAnswers() const { return FAnswers.size(); }
    void Clear() { FRequests.clear(); FUnexpected.clear(); FAnswers.clear(); FProgressLog.clear(); }
    int BusyDepth() const { return FBusy; }

    int Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFile(const QString& caption, const QString& filter, const QString& initial) override;
    QString SaveFile(const QString& caption, const QString& filter, const QString& defaultExt,
                     const QString& proposed) override;
    QString SelectFolder(const QString& caption, const QString& initial) override;
    int ShowModal(QWidget* window) override;
    bool OpenWithDesktop(const QString& path) override;
    void BeginBusy() override { ++FBusy; }
    void EndBusy() override { --FBusy; }
    void ShowProgress(const QString& caption, const QString& text, int position, int total) override;
    void HideProgress() override { FProgressShown = false; }
    // Every progress text shown, "position/total text".
    const QStringList& ProgressLog() const { return FProgressLog; }
    bool ProgressShown() const { return FProgressShown; }

private:
    bool Take(const TInteractionRequest& r, TAnswer* answer);

    std::deque<TAnswer> FAnswers;
    QList<TInteractionRequest> FRequests;
    QStringList FUnexpected;
    QStringList FProgressLog;
    bool FProgressShown = false;
    int FBusy = 0;
};

// Shows the busy cursor for one scope, also when an error leaves it.
class TBusyCursor {
public:
    TBusyCursor() { UI().BeginBusy(); }
    ~TBusyCursor() { UI().EndBusy(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
