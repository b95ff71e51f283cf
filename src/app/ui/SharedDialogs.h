#pragma once

#include "platform/ConfigKeys.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

// The shared dialogs every window asks the user through: the message box,
// the progress dialog, the one-line input, the file and folder choosers.
// Tests script them (DialogScript below), so no modal box ever blocks a test.

// Kinds of message: 0 warning, 1 error, 2 information, 3 confirmation.
namespace MsgKind {
enum : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };
}
enum class MsgButtons { OK, OkCancel, YesNo, YesNoCancel };
enum MsgResult { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Shows the message and returns the button pressed (mrOk, mrCancel, mrYes,
// mrNo). Esc gives Cancel, or No when there is no Cancel button. Enter
// presses defaultButton (one of the box's results); 0 keeps the usual one:
// the first button, but No of Yes and No.
int ShowMsgBox(const QString &text, const QString &caption = QStringLiteral("提示"), int kind = MsgKind::Information,
               MsgButtons buttons = MsgButtons::OK, int defaultButton = 0);
// The button Enter presses in that box.
int DefaultMsgButton(MsgButtons buttons, int defaultButton = 0);

// Asks for one line of text; value holds the start text and, on OK, the
// answer. False when cancelled.
class TInputDialog
{
public:
    bool Execute(const QString &caption, const QString &prompt, QString &value);
};

// A file chooser that starts in a folder of Config.ini and writes the folder
// of its file name back there when it closes, also when cancelled.
// Filter uses the "description|pattern|description|pattern" form; FilterIndex
// counts from 1.
class TPubFileDialog
{
public:
    enum Mode { Open, Save };
    TPubFileDialog(Mode mode, ConfigKey folderKey, const QString &title);

    static QString defaultFilter(); // "All files|*.*"

    QString Title;
    QString Filter = defaultFilter();
    int FilterIndex = 1;
    QString DefaultExt; // added to a saved name without a suffix (no dot)
    QString FileName;   // the chosen file; kept when cancelled
    // A folder for the next Execute only: it starts there, and the folder
    // remembered in Config.ini is neither used nor changed (a restore's
    // chooser opens in the backup folder without moving the imports' one).
    QString InitialDir;

    bool Execute();
    Mode mode() const { return m_mode; }
    QString startFolder() const; // where the next Execute starts

private:
    Mode m_mode;
    ConfigKey m_folderKey;
};

// Chooses a folder; folder holds the start and, on OK, the choice.
bool SelectFolder(const QString &caption, QString &folder);

// The progress dialog of long work: not modal, stays on top, caption "墨云",
// a label, a bar with the percentage, "取消" (asks the work to stop) and,
// unless work that must not go on unseen says otherwise, "关闭" (hides the
// dialog). setPosition pumps pending window messages now
// and then (every 30 ms at most), so the window stays painted and the
// buttons answer.
class TProgressDialog
{
public:
    TProgressDialog();
    ~TProgressDialog();

    static QString defaultLabel(); // "正在发送短信..."

    void setCaption(const QString &caption);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    int position() const { return m_position; }
    int maximum() const { return m_maximum; }

    void Show(); // resets the cancelled state
    void Close();
    bool isShown() const { return m_shown; }
    bool isCancelled() const { return m_cancelled; }
    void cancel(); // as the "取消" button does
    // Called by every cancel (the button, a script), so work that waits
    // for something else can stop at once; Close() drops it.
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    // Whether "关闭" is offered besides "取消" (it is unless told otherwise;
    // Close() offers it again). Without it, Esc and the frame's close cancel.
    void setCloseOffered(bool offered);
    bool closeOffered() const { return m_closeOffered; }

private:
    void ensureWindow();

    QString m_caption;
    QString m_label;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_shown = false;
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
    bool m_closeOffered = true;
    QPointer<QDialog> m_window;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_labelWidget = nullptr;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_sincePump;
};

// What a shared dialog was asked to show, as the script recorded it.
struct ShownDialog {
    enum Type { MessageBox, Input, OpenFile, SaveFile, Folder, Progress };
    Type type = MessageBox;
    QString text;    // message, prompt, or progress label
    QString caption; // caption or title
    int kind = 0;    // message box kind
    MsgButtons buttons = MsgButtons::OK;
    int defaultButton = 0;    // message box: the button Enter presses (mrOk, ...)
    bool closeOffered = true; // progress: whether "关闭" was there besides "取消"
    QString filter;           // file dialogs
    int filterIndex = 0;
    QString folder;        // where a chooser started
    QString answer;        // text, file or folder answered ("" when cancelled)
    int result = 0;        // button pressed, or 1/0 for accepted/cancelled
    bool scripted = false; // false: no answer was queued, the default one was given
};

// Scripting of the shared dialogs for tests. Once enabled, no shared dialog
// is shown: each takes the next queued answer of its kind, or, when none is
// queued, a safe default (message box: OK for an OK box, else Cancel, or No
// when there is no Cancel; input and choosers: cancelled), and records what
// it was asked (shown()).
namespace DialogScript {

void enable();
void disable(); // and forgets queued answers and records
bool isEnabled();

void queueMsgBoxAnswer(int result);
void queueInput(const QString &text);
void queueInputCancel();
void queueOpenFileName(const QString &file); // "" cancels
void queueSaveFileName(const QString &file); // "" cancels
void queueFolder(const QString &folder);     // "" cancels
// The progress dialog reports cancelled once its position reaches this.
void cancelProgressAt(int position);

QList<ShownDialog> shown();
// The records of one type, e.g. every message box.
QList<ShownDialog> shown(ShownDialog::Type type);
ShownDialog last();
int unscriptedCount();
int pendingAnswers();
void clearShown();

} // namespace DialogScript
