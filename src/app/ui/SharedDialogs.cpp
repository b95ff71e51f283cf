/*
 * Puts questions to the user through Qt widgets or, in script mode, answers them from queues.
 * ShowMsgBox(), both Execute() methods and SelectFolder() look at the one static ScriptState
 * first: when it is enabled they take the front answer of their queue, append a ShownDialog record
 * and return without creating a widget. Otherwise they run a modal dialog parented through
 * dialogParent(), so that it opens above a visible progress window. TProgressDialog keeps its
 * values in plain members and builds its window at the first unscripted Show(). The shared state
 * has no locking, so all of this belongs on the GUI thread.
 */
#include "app/ui/SharedDialogs.h"

#include "platform/AppPath.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// One queue per kind of dialog, used from the front, so answers of different kinds need no common
// order.
struct ScriptState {
    bool enabled = false;
    QList<int> msgBoxAnswers;
    // An empty optional stands for a cancelled input, which keeps it distinct from an accepted
    // empty text.
    QList<std::optional<QString>> inputs;
    QList<QString> openFiles;
    QList<QString> saveFiles;
    QList<QString> folders;
    // -1 means that no cancel is planned; setPosition() puts it back to -1 when it fires, so one
    // request cancels once.
    int progressCancelAt = -1;
    QList<ShownDialog> shown;
};

ScriptState &script()
{
    static ScriptState state;
    return state;
}

// The progress window on screen, if any: it stays on top, so a question
// asked during its work is its child and comes up above it.
QPointer<QDialog> &shownProgressWindow()
{
    // A QPointer turns null when its window is deleted, so no dialog gets a dead parent.
    static QPointer<QDialog> window;
    return window;
}

// The progress window comes first although it is not modal. A hidden one is passed over, since
// Close() hides the window but leaves this pointer set.
QWidget *dialogParent()
{
    if (QDialog *progress = shownProgressWindow(); progress && progress->isVisible())
        return progress;
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// Used when no answer is queued and when a box closes without a known button: the declining
// button, or OK where it is the only one.
int defaultAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return mrOk;
    case MsgButtons::YesNo:
        return mrNo;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        break;
    }
    return mrCancel;
}

// Taken by value, so callers can go on reading their own entry after it is recorded.
void record(ShownDialog entry)
{
    if (!entry.scripted)
        qWarning().noquote() << "DialogScript: no answer queued for" << entry.caption << entry.text;
    script().shown.append(std::move(entry));
}

// "desc|pattern|desc|pattern" as name filters of the Qt file dialog.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Only full pairs count; a trailing description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        // Qt separates patterns with spaces, so "Images|*.png;*.jpg" becomes "Images (*.png
        // *.jpg)".
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        // A description that already names its patterns, as in "Text (*.txt)|*.txt", is kept as it
        // is instead of showing them twice.
        if (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (filters.isEmpty())
        filters << QStringLiteral("All files (*)");
    return filters;
}

// The reverse of the switch that ends runMessageBox(); the two must agree on the four results.
QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case mrOk:
        return QMessageBox::Ok;
    case mrCancel:
        return QMessageBox::Cancel;
    case mrYes:
        return QMessageBox::Yes;
    case mrNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// defaultButton must be a button this box has; ShowMsgBox() sees to that through
// DefaultMsgButton().
int runMessageBox(const QString &text, const QString &caption, int kind, MsgButtons buttons, int defaultButton)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    // The text can be selected and copied (an import report, an error to pass on).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (kind) {
    case MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::OK:
        break;
    case MsgButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);
    box.setDefaultButton(standardButton(defaultButton));
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
    // button() returns null for a button the box does not have, so its text is skipped.
    for (const auto &[button, label] : texts)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(label));
    box.exec();
    // After Esc, clickedButton() is the escape button Qt picked: Cancel if there is one, No for
    // Yes and No, or a lone OK.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Cancel:
        return mrCancel;
    default:
        return defaultAnswer(buttons);
    }
}

} // namespace

namespace {

// 0 is no result of any box, so it is never offered and leads DefaultMsgButton() to the usual
// button.
bool offers(MsgButtons buttons, int result)
{
    switch (buttons) {
    case MsgButtons::OK:
        return result == mrOk;
    case MsgButtons::OkCancel:
        return result == mrOk || result == mrCancel;
    case MsgButtons::YesNo:
        return result == mrYes || result == mrNo;
    case MsgButtons::YesNoCancel:
        return result == mrYes || result == mrNo || result == mrCancel;
    }
    return false;
}

} // namespace

// A result the box lacks is treated like 0: mrYes gives mrOk in an OkCancel box but stays mrYes in
// a YesNo box.
int DefaultMsgButton(MsgButtons buttons, int defaultButton)
{
    const bool offered = offers(buttons, defaultButton);
    if (offered)
        return defaultButton;
    // Yes and No: Enter answers No, as Esc does, so a question about doing
    // something that cannot be undone needs a deliberate Yes.
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OkCancel:
        return mrOk;
    case MsgButtons::YesNo:
        return mrNo;
    case MsgButtons::YesNoCancel:
        break;
    }
    // Yes, No and Cancel together end up here: Enter answers Yes, unlike in the box with only Yes
    // and No.
    return mrYes;
}

int ShowMsgBox(const QString &text, const QString &caption, int kind, MsgButtons buttons, int defaultButton)
{
    ScriptState &state = script();
    if (!state.enabled)
        return runMessageBox(text, caption, kind, buttons, DefaultMsgButton(buttons, defaultButton));
    ShownDialog entry;
    entry.type = ShownDialog::MessageBox;
    entry.text = text;
    entry.caption = caption;
    entry.kind = kind;
    entry.buttons = buttons;
    // The same value the real box would get, so a test can check which button Enter presses.
    entry.defaultButton = DefaultMsgButton(buttons, defaultButton);
    // Must be read before takeFirst(), which shortens the queue and may not be called on an empty
    // one.
    entry.scripted = !state.msgBoxAnswers.isEmpty();
    entry.result = entry.scripted ? state.msgBoxAnswers.takeFirst() : defaultAnswer(buttons);
    record(entry);
    return entry.result;
}

// value is written only on acceptance; after a cancel the caller still has the start text.
bool TInputDialog::Execute(const QString &caption, const QString &prompt, QString &value)
{
    ScriptState &state = script();
    if (state.enabled) {
        ShownDialog entry;
        entry.type = ShownDialog::Input;
        entry.caption = caption;
        entry.text = prompt;
        entry.folder = value; // the start text
        entry.scripted = !state.inputs.isEmpty();
        const std::optional<QString> answer = entry.scripted ? state.inputs.takeFirst() : std::nullopt;
        entry.result = answer ? 1 : 0;
        // Empty both for a cancel and for an accepted empty text; result tells the two apart.
        entry.answer = answer.value_or(QString());
        record(entry);
        if (answer)
            value = *answer;
        return bool(answer);
    }
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

TPubFileDialog::TPubFileDialog(Mode mode, ConfigKey folderKey, const QString &title)
    : Title(title), m_mode(mode), m_folderKey(folderKey)
{}

QString TPubFileDialog::defaultFilter()
{
    return QStringLiteral("All files|*.*");
}

// The first folder that exists wins: InitialDir, then the one stored under m_folderKey, then
// AppPath(). A stored folder that has since been removed is passed over.
QString TPubFileDialog::startFolder() const
{
    if (!InitialDir.isEmpty() && QFileInfo(InitialDir).isDir())
        return InitialDir;
    const QString folder = Config::text(m_folderKey).trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return AppPath();
}

// Both branches set FileName only on acceptance and then share the folder handling at the end.
bool TPubFileDialog::Execute()
{
    // Worked out first, because InitialDir is cleared further down.
    const QString start = startFolder();
    bool accepted = false;
    ScriptState &state = script();
    if (state.enabled) {
        QList<QString> &queue = m_mode == Open ? state.openFiles : state.saveFiles;
        ShownDialog entry;
        entry.type = m_mode == Open ? ShownDialog::OpenFile : ShownDialog::SaveFile;
        entry.caption = Title;
        entry.filter = Filter;
        entry.filterIndex = FilterIndex;
        entry.folder = start;
        entry.scripted = !queue.isEmpty();
        entry.answer = entry.scripted ? queue.takeFirst() : QString();
        accepted = !entry.answer.isEmpty();
        entry.result = accepted ? 1 : 0;
        record(entry);
        if (accepted) {
            FileName = entry.answer;
            // Gives a scripted name the suffix that the Qt dialog gets through setDefaultSuffix():
            // with "txt", "report" becomes "report.txt" and "report.csv" stays.
            if (m_mode == Save && !DefaultExt.isEmpty() && QFileInfo(FileName).suffix().isEmpty())
                FileName += QLatin1Char('.') + DefaultExt;
        }
    } else {
        QFileDialog dialog(dialogParent(), Title, start);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(m_mode == Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(m_mode == Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        const QStringList filters = nameFilters(Filter);
        dialog.setNameFilters(filters);
        // Counted from 1 here and from 0 in the list, so 2 selects filters.at(1). A number out of
        // range selects nothing and leaves the choice to Qt.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(FilterIndex - 1));
        if (!DefaultExt.isEmpty())
            dialog.setDefaultSuffix(DefaultExt);
        // Only the name is preselected; with its path the dialog would leave the start folder.
        if (!FileName.isEmpty())
            dialog.selectFile(QFileInfo(FileName).fileName());
        accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (accepted) {
            FileName = dialog.selectedFiles().constFirst();
            FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        }
    }
    // Read before the clear, as it decides whether the stored folder may change. InitialDir is
    // used up even by a cancelled dialog.
    const bool ownFolder = !InitialDir.isEmpty();
    InitialDir.clear();
    // After a cancel FileName still holds the earlier name, so that name's folder is stored;
    // without a name nothing is written.
    if (!FileName.isEmpty() && !ownFolder) {
        const QString folder = QFileInfo(FileName).absolutePath();
        // Stored with one slash at the end: "/data/in/a.txt" gives "/data/in/", and the root stays
        // "/".
        Config::setText(m_folderKey, folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    }
    return accepted;
}

// folder changes only when something was chosen; after false it still holds the start.
bool SelectFolder(const QString &caption, QString &folder)
{
    ScriptState &state = script();
    if (state.enabled) {
        ShownDialog entry;
        entry.type = ShownDialog::Folder;
        entry.caption = caption;
        entry.folder = folder;
        entry.scripted = !state.folders.isEmpty();
        entry.answer = entry.scripted ? state.folders.takeFirst() : QString();
        entry.result = entry.answer.isEmpty() ? 0 : 1;
        record(entry);
        if (entry.answer.isEmpty())
            return false;
        folder = entry.answer;
        return true;
    }
    // A start that is not an existing folder, an empty one included, is replaced by AppPath().
    const QString chosen =
        QFileDialog::getExistingDirectory(dialogParent(), caption, QFileInfo(folder).isDir() ? folder : AppPath(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

// ---- progress ------------------------------------------------------------------

namespace {

// The progress window: Esc and the frame's close do what onEscape says.
class ProgressWindow : public QDialog
{
public:
    // CustomizeWindowHint turns off the default frame buttons and only the title is asked for; a
    // close that still arrives ends in reject().
    explicit ProgressWindow(std::function<void()> onEscape)
        : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_onEscape(std::move(onEscape))
    {}
    // QDialog::reject() is not called, so the window stays up unless the callback hides it.
    void reject() override { m_onEscape(); }

private:
    std::function<void()> m_onEscape;
};

} // namespace

TProgressDialog::TProgressDialog() : m_caption(QStringLiteral("墨云")), m_label(defaultLabel()) {}

TProgressDialog::~TProgressDialog()
{
    // The window has no parent to delete it; its label, bar and buttons are its children and go
    // with it.
    delete m_window;
}

QString TProgressDialog::defaultLabel()
{
    return QStringLiteral("正在发送短信...");
}

void TProgressDialog::setCaption(const QString &caption)
{
    // Kept in the member first, so a caption set before the window exists is applied by Show().
    m_caption = caption;
    if (m_window)
        m_window->setWindowTitle(caption);
}

void TProgressDialog::setLabel(const QString &label)
{
    m_label = label;
    if (m_labelWidget)
        m_labelWidget->setText(label);
    ScriptState &state = script();
    // Without a window the new label goes into the latest record, but only while this dialog is
    // shown and that record is a progress one. Once another dialog has been recorded after it,
    // label changes are no longer noted.
    if (state.enabled && m_shown && !state.shown.isEmpty() && state.shown.last().type == ShownDialog::Progress)
        state.shown.last().text = label;
}

void TProgressDialog::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it: (10, 5) becomes 10 to 10, which keeps the
    // bounds in setPosition() in order.
    m_maximum = qMax(minimum, maximum);
    if (m_bar)
        m_bar->setRange(m_minimum, m_maximum);
}

void TProgressDialog::setPosition(int position)
{
    // With the range 0 to 100, 130 becomes 100 and -5 becomes 0.
    m_position = qBound(m_minimum, position, m_maximum);
    ScriptState &state = script();
    if (state.enabled) {
        if (!state.shown.isEmpty() && state.shown.last().type == ShownDialog::Progress)
            state.shown.last().result = m_position;
        // At or beyond, since work may step over the exact number: with steps of 20, a cancel
        // planned at 50 fires at 60.
        if (state.progressCancelAt >= 0 && m_position >= state.progressCancelAt) {
            // Cleared before cancel(), whose callback may set a position again and would otherwise
            // cancel a second time.
            state.progressCancelAt = -1;
            cancel();
        }
        return;
    }
    if (m_bar)
        m_bar->setValue(m_position);
    if (!m_sincePump.isValid() || m_sincePump.elapsed() >= 30) {
        // Runs pending click handlers, so cancel() or Close() may have happened by the time
        // setPosition() returns; the work has to look at isCancelled() after it.
        QCoreApplication::processEvents();
        m_sincePump.restart();
    }
}

void TProgressDialog::ensureWindow()
{
    if (m_window)
        return;
    // The flag is read at each Esc, not when the window is built, so a later setCloseOffered()
    // counts.
    m_window = new ProgressWindow([this] {
        if (m_closeOffered)
            Close();
        else
            cancel();
    });
    m_window->setObjectName(QStringLiteral("ProgressDialog"));
    m_window->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(m_window);
    m_labelWidget = new QLabel(m_window);
    m_bar = new QProgressBar(m_window);
    m_bar->setFormat(QStringLiteral("%p%"));
    m_bar->setTextVisible(true);
    auto *buttons = new QHBoxLayout;
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), m_window);
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), m_window);
    cancelButton->setObjectName(QStringLiteral("btnProgressCancel"));
    closeButton->setObjectName(QStringLiteral("btnProgressClose"));
    m_closeButton = closeButton;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(closeButton);
    layout->addWidget(m_labelWidget);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    // m_window is the context object, so the connections end with it, and the destructor deletes
    // it before the captured this is gone.
    QObject::connect(cancelButton, &QPushButton::clicked, m_window, [this] { cancel(); });
    QObject::connect(closeButton, &QPushButton::clicked, m_window, [this] { Close(); });
}

void TProgressDialog::Show()
{
    // Position, range and cancel callback stay as they were set, so setOnCancel() may come before
    // Show().
    m_cancelled = false;
    m_shown = true;
    ScriptState &state = script();
    if (state.enabled) {
        ShownDialog entry;
        entry.type = ShownDialog::Progress;
        entry.caption = m_caption;
        entry.text = m_label;
        entry.result = m_position;
        entry.closeOffered = m_closeOffered;
        // Progress needs no queued answer, so it is marked as scripted and stays out of
        // unscriptedCount().
        entry.scripted = true;
        state.shown.append(entry);
        return;
    }
    ensureWindow();
    m_window->setWindowTitle(m_caption);
    m_labelWidget->setText(m_label);
    m_bar->setRange(m_minimum, m_maximum);
    m_bar->setValue(m_position);
    m_closeButton->setVisible(m_closeOffered);
    m_window->show();
    // From here dialogParent() puts questions above this window. It is set before processEvents(),
    // whose handlers may already ask one.
    shownProgressWindow() = m_window;
    m_window->raise();
    QCoreApplication::processEvents();
    m_sincePump.restart();
}

void TProgressDialog::setCloseOffered(bool offered)
{
    m_closeOffered = offered;
    // Null until the window is built; Show() applies the flag then.
    if (m_closeButton)
        m_closeButton->setVisible(offered);
}

// The work is not told: after "关闭" it runs on with the window hidden and isCancelled() unchanged.
void TProgressDialog::Close()
{
    m_shown = false;
    // From now on a cancel only sets the flag.
    m_onCancel = nullptr;
    setCloseOffered(true);
    if (m_window)
        m_window->hide();
}

void TProgressDialog::cancel()
{
    // Set before the callback runs, so the callback already sees isCancelled() as true. Nothing is
    // hidden here; the work ends itself and calls Close().
    m_cancelled = true;
    if (m_onCancel)
        m_onCancel();
}

// ---- scripting -------------------------------------------------------------------

namespace DialogScript {

void enable()
{
    // The queues are left alone, so answers may be queued before or after this call.
    script().enabled = true;
}

void disable()
{
    // A fresh state also switches scripting off and drops a planned progress cancel.
    script() = ScriptState();
}

bool isEnabled()
{
    return script().enabled;
}

void queueMsgBoxAnswer(int result)
{
    script().msgBoxAnswers.append(result);
}

void queueInput(const QString &text)
{
    script().inputs.append(text);
}

void queueInputCancel()
{
    script().inputs.append(std::nullopt);
}

void queueOpenFileName(const QString &file)
{
    script().openFiles.append(file);
}

void queueSaveFileName(const QString &file)
{
    script().saveFiles.append(file);
}

void queueFolder(const QString &folder)
{
    script().folders.append(folder);
}

void cancelProgressAt(int position)
{
    script().progressCancelAt = position;
}

QList<ShownDialog> shown()
{
    // A copy, so the caller's list survives a later clearShown().
    return script().shown;
}

QList<ShownDialog> shown(ShownDialog::Type type)
{
    QList<ShownDialog> result;
    for (const ShownDialog &entry : script().shown)
        if (entry.type == type)
            result.append(entry);
    return result;
}

ShownDialog last()
{
    // With no records this is a default ShownDialog, whose type is MessageBox; shown() tells that
    // case from a real box.
    return script().shown.isEmpty() ? ShownDialog() : script().shown.last();
}

int unscriptedCount()
{
    int count = 0;
    for (const ShownDialog &entry : script().shown)
        if (!entry.scripted)
            ++count;
    return count;
}

int pendingAnswers()
{
    // Zero after a test means that all queued answers were used. A planned progress cancel is not
    // counted.
    const ScriptState &state = script();
    return int(state.msgBoxAnswers.size() + state.inputs.size() + state.openFiles.size() + state.saveFiles.size() +
               state.folders.size());
}

void clearShown()
{
    // Queued answers and the enabled flag stay, so a test can check its next step on its own.
    script().shown.clear();
}

} // namespace DialogScript
