/*
 * Lets tests drive the program's screens by standing in for its message boxes and desktop and by
 * watching widgets. MessageLog and DesktopLog install responders in their constructors and record
 * what the program asks for. whenModal starts a polling timer per expected dialog and keeps it in
 * pendingWaits, which abandonPendingModals checks and empties when a test ends.
 */
#include "support/screen_helpers.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace sdelka::test {

MessageLog::MessageLog() {
    setMessageResponder([this](const Message& m) {
        boxes_.push_back(m);
        // Every box is recorded; only the two question kinds consume a queued answer, and every
        // other kind is acknowledged with Ok.
        if (m.kind != MessageKind::Question && m.kind != MessageKind::WarningQuestion)
            return Answer::Ok;
        if (answers_.empty())
            return Answer::Yes;
        const Answer a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    });
}

MessageLog::~MessageLog() {
    // Clears the responder instead of restoring whatever was set before.
    setMessageResponder({});
}

DesktopLog::DesktopLog() : previous_(desktopResponder()) {
    onPreview = [](QDialog& preview) {
        if (auto* pdf = preview.findChild<QAction*>(QStringLiteral("PdfAction")))
            pdf->trigger();
    };
    setDesktopResponder([this](const DesktopRequest& r) -> QString {
        switch (r.kind) {
        case DesktopRequest::Kind::OpenFile:
            opened_ << r.path;
            return {};
        case DesktopRequest::Kind::ShowPreview:
            previews_ << r.dialog->windowTitle();
            if (onPreview)
                onPreview(*r.dialog);
            return {};
        case DesktopRequest::Kind::AskFileName:
            saved_ << r.path;
            // The suggested path is the answer, so an export saves where the program proposed.
            return r.path;
        }
        return {};
    });
}

DesktopLog::~DesktopLog() {
    setDesktopResponder(previous_);
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // Key code 0 with the character as its text, so any character, Cyrillic included, arrives
        // without a key mapping.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

namespace {

// The waits for a dialog that has not come yet.
std::vector<QPointer<QTimer>>& pendingWaits() {
    static std::vector<QPointer<QTimer>> waits;
    return waits;
}

} // namespace

namespace {

class PaintHook : public QObject {
public:
    PaintHook(QWidget* widget, std::function<void()> callback)
        : widget_(widget), callback_(std::move(callback)) {
        widget->installEventFilter(this);
    }
    ~PaintHook() override {
        if (widget_)
            widget_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint)
            callback_();
        // Returning false lets the paint reach the widget as usual.
        return false;
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> callback_;
};

} // namespace

std::unique_ptr<QObject> onPaint(QWidget* widget, std::function<void()> callback) {
    return std::make_unique<PaintHook>(widget, std::move(callback));
}

int abandonPendingModals() {
    int pending = 0;
    for (const QPointer<QTimer>& timer : pendingWaits()) {
        // A wait that already found its dialog or gave up has been stopped, so only timers still
        // active count as abandoned.
        if (timer && timer->isActive()) {
            ++pending;
            timer->stop();
            timer->deleteLater();
        }
    }
    pendingWaits().clear();
    return pending;
}

void whenModal(std::function<void(QWidget*)> callback) {
    auto* timer = new QTimer;
    pendingWaits().push_back(timer);
    // The callback is held in a shared_ptr so the connected lambda stays copyable; tries carries
    // the tick count from one timeout to the next.
    auto shared = std::make_shared<std::function<void(QWidget*)>>(std::move(callback));
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, shared, tries] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the callback runs, so a dialog loop entered by the callback cannot
            // tick the timer again.
            timer->stop();
            timer->deleteLater();
            (*shared)(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    timer->start(10);
}

bool exportedAs(const QString& path, const QString& name, const QString& suffix) {
    const QString file = QFileInfo(path).fileName();
    if (!file.startsWith(name) || !file.endsWith(suffix))
        return false;
    // What lies between name and suffix must be empty or a space and a number in parentheses:
    // "Табель (2).xlsx" with name "Табель" and suffix ".xlsx" leaves " (2)", which matches.
    const QString copy = file.mid(name.size(), file.size() - name.size() - suffix.size());
    static const QRegularExpression number(QStringLiteral(R"(^( \(\d+\))?$)"));
    return number.match(copy).hasMatch();
}

} // namespace sdelka::test
