/*
 * Makes a dialog resizable, with minimise and maximise buttons, and attaches a WindowSizeKeeper.
 * The keeper stores the dialog's geometry in QSettings under "windows/" plus the object name. It
 * restores the saved geometry on the first Show only and saves it again on every Hide.
 */
#include "widgets/window_size.h"

#include <QEvent>
#include <QSettings>

namespace sdelka {

namespace {

// Windows with the same or an empty objectName share one key, so each screen needs its own name.
QString key(const QWidget* window) {
    return QStringLiteral("windows/") + window->objectName();
}

// Puts the saved geometry back before the window is first shown, and saves it whenever the
// window is hidden.
class WindowSizeKeeper : public QObject {
public:
    explicit WindowSizeKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show && !restored_) {
            restored_ = true;
            const QByteArray saved = QSettings(QStringLiteral("Sdelka"), QStringLiteral("Sdelka"))
                                         .value(key(window_))
                                         .toByteArray();
            // With nothing saved yet, the window keeps its default geometry.
            if (!saved.isEmpty())
                window_->restoreGeometry(saved);
        } else if (event->type() == QEvent::Hide) {
            QSettings(QStringLiteral("Sdelka"), QStringLiteral("Sdelka"))
                .setValue(key(window_), window_->saveGeometry());
        }
        // The filter only observes, so show and hide proceed as usual.
        return false;
    }

private:
    QWidget* window_;
    bool restored_ = false;
};

} // namespace

void rememberWindowSize(QDialog* window) {
    window->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    window->setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    window->setSizeGripEnabled(true);
    // Parented to the window, the keeper is deleted with it.
    new WindowSizeKeeper(window);
}

} // namespace sdelka
