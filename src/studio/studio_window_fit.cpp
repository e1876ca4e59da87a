// StudioWindow: how its windows fit the screen. The studio opens sized to its picture, the
// scene zooms with the window, and the component's tool windows open whole beside it.
#include "studio/studio_window.h"

#include "platform/qt/qt_widgets.h"
#include "studio/elided_label.h"
#include "studio/host_view.h"
#include "studio/scene_scroll.h"
#include "studio/script_pane.h"
#include "studio/window_fit.h"
#include "windows/designer/frm_debug.h"
#include "windows/pictures/frm_file_selector.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace sparkwell {

namespace {

// Until a window is on the screen its frame is unknown; a usual title bar and border.
const QMargins kFrameGuess(4, 30, 4, 4);

QMargins frameOf(const QWidget& window) {
    if (!window.isVisible()) return kFrameGuess;
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QRect availableFor(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

const char* const kPlaced = "sparkwellPlacedBesideStudio";

}  // namespace

QString StudioWindow::statusMessage() const { return message_->current(); }

void StudioWindow::fitToScene() {
    const QSize picture = view_->picture().size();
    if (picture.isEmpty()) return;
    // What surrounds the scene area is measured from the laid-out window rather than added up
    // from size hints: the docks, the timeline and the bars each add their own margins.
    if (QLayout* l = layout()) l->activate();
    const QSize chrome = size() - scroll_->maximumViewportSize();
    const QRect available = availableFor(*this);
    const QMargins frame = frameOf(*this);
    resize(studioSizeFor(picture, chrome, available, frame));
    if (QLayout* l = layout()) l->activate();
    const QRect outer(geometry().topLeft() - QPoint(frame.left(), frame.top()), size().grownBy(frame));
    const QPoint kept = keptOnScreen(outer, available);
    if (kept != outer.topLeft()) move(kept);
}

void StudioWindow::openDesigner() {
    if (closed_) return;
    {
        StudioPlatform::Busy busy(platform_);
        scene_->control().OpenDesignModule();
    }
    refreshStatus();
    if (QWidget* designer = designerWindow()) placeToolWindow(designer);
}

void StudioWindow::placeToolWindow(QWidget* window) {
    if (window == nullptr || window->property(kPlaced).toBool()) return;
    window->setProperty(kPlaced, true);
    const QRect available = availableFor(*this);
    const QMargins toolFrame = frameOf(*window);
    QSize outer = window->size().grownBy(toolFrame);
    // A tool window larger than the screen is made to fit it, scroll bars and all.
    if (outer.width() > available.width() || outer.height() > available.height()) {
        window->resize(window->size().boundedTo(available.size().shrunkBy(toolFrame)));
        outer = window->size().grownBy(toolFrame);
    }
    const QPoint at = placeBeside(frameGeometry(), outer, available);
    window->move(at);  // move() places the frame's corner
}

bool StudioWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        windowEdits_.watchWindows();
        auto* shown = static_cast<QWidget*>(watched);
        if (shown == this && !property(kPlaced).toBool()) {
            // Once on the screen its frame and its docks are known: fit again with them.
            setProperty(kPlaced, true);
            QTimer::singleShot(0, this, [this] { fitToScene(); });
        } else if (StudioScene* scene = liveScene()) {
            ToolWindowSet& windows = scene->windows();
            if ((windows.hasDesigner() && shown == qtWidgetOf(windows.designer().window())) ||
                (windows.hasFileSelector() && shown == qtWidgetOf(windows.fileSelector().window())))
                placeToolWindow(shown);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void StudioWindow::buildZoomMenu(QMenu* view) {
    view->addSeparator();
    auto* sizes = new QActionGroup(this);
    auto add = [&](const QString& text, const QKeySequence& key, const char* name, auto onTrigger) {
        QAction* a = view->addAction(text, key, this, onTrigger);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        sizes->addAction(a);
        return a;
    };
    add("&Fit to window", QKeySequence(Qt::CTRL | Qt::Key_0), "zoomFit", [this] { scroll_->fitToWindow(); })
        ->setChecked(true);
    add("&50%", QKeySequence(), "zoom50", [this] { scroll_->setZoom(0.5); });
    add("&100%", QKeySequence(Qt::CTRL | Qt::Key_1), "zoom100", [this] { scroll_->setZoom(1.0); });
    add("&200%", QKeySequence(Qt::CTRL | Qt::Key_2), "zoom200", [this] { scroll_->setZoom(2.0); });
    view->addAction("Zoom &in", QKeySequence::ZoomIn, this, [this] { scroll_->zoomBy(1); })->setObjectName("zoomIn");
    view->addAction("Zoom o&ut", QKeySequence::ZoomOut, this, [this] { scroll_->zoomBy(-1); })->setObjectName("zoomOut");
    // The marks follow the scale whichever way it changed (Ctrl+wheel too).
    scroll_->onZoomChanged = [this, sizes] {
        const double z = scroll_->zoom();
        const char* name = scroll_->fitsWindow() ? "zoomFit" : z == 0.5 ? "zoom50" : z == 1.0 ? "zoom100" : z == 2.0 ? "zoom200" : nullptr;
        for (QAction* a : sizes->actions()) a->setChecked(name != nullptr && a->objectName() == QLatin1String(name));
        message_->show(QString("Zoom %1%").arg(qRound(z * 100)), 2000);
    };
    sizes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
}

}  // namespace sparkwell
