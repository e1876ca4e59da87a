#include "platform/qt/qt_widgets.h"

#include "platform/log_text.h"
#include "platform/qt/qt_text.h"

#include "base/failure.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sparkwell {
namespace {

// The windows are laid out in pixels for an 8-point dialog font at 96 dpi (11 pixels); a
// larger desktop font would not fit the 17-pixel rows.
constexpr int kFontPixelSize = 11;

// Marks a change we make ourselves, so the toolkit's echo of it is not taken for the user's.
class Updating {
public:
    explicit Updating(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~Updating() { flag_ = before_; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& flag_;
    bool before_;
};

// What every widget of this backend gives the window and the tests: its QWidget.
class QtWidgetAccess {
public:
    virtual ~QtWidgetAccess() = default;
    virtual QWidget& qwidget() const = 0;
};

template <class Interface, class Q>
class QtWidget : public Interface, public QtWidgetAccess {
public:
    QtWidget(std::string name, Q* widget) : name_(std::move(name)), widget_(widget) {
        widget_->setObjectName(toQt(name_));
    }
    const std::string& name() const override { return name_; }
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        widget_->setEnabled(enabled);
    }
    bool enabled() const override { return enabled_; }
    void setFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
    // The widget that holds the focus within its window, whether or not the window is active.
    bool hasFocus() const override { return widget_->window()->focusWidget() == widget_; }
    QWidget& qwidget() const override { return *widget_; }

protected:
    Q& q() const { return *widget_; }
    // The receiver of this wrapper's connections: they end with the wrapper, while the
    // QWidget itself may live on until the event loop deletes it.
    QObject receiver_;
    bool updating_ = false;

private:
    std::string name_;
    Q* widget_;  // owned by its parent widget
    bool enabled_ = true;
};

// A one-line field. The text is kept as set, so it reads back exactly.
class QtLineBox : public QtWidget<TextBox, QLineEdit> {
public:
    QtLineBox(std::string name, QLineEdit* edit) : QtWidget(std::move(name), edit) {
        edit->setMaxLength(std::numeric_limits<int>::max());
        QObject::connect(edit, &QLineEdit::textChanged, &receiver_, [this](const QString& text) { edited(text); });
    }
    void setText(const std::string& text) override {
        if (text == text_) return;
        text_ = text;
        {
            Updating updating(updating_);
            q().setText(toQt(text));
        }
        raiseHandler(onChange_);
    }
    const std::string& text() const override { return text_; }
    void onChange(std::function<void()> handler) override { onChange_ = std::move(handler); }
    void insertAtStart(const std::string& text) override {
        if (!text.empty()) setText(text + text_);
    }
    void appendAtEnd(const std::string& text) override {
        if (!text.empty()) setText(text_ + text);
    }

private:
    // The user's typing; the toolkit may repeat a change, which is raised once.
    void edited(const QString& text) {
        if (updating_) return;
        std::string now = text.toStdString();
        if (now == text_) return;
        text_ = std::move(now);
        raiseHandler(onChange_);
    }

    std::string text_;
    std::function<void()> onChange_;
};

// The multi-line log: read-only, scrolled both ways, growing at either end through the
// document's cursor so a long log is never rebuilt per line.
class QtLogBox : public QtWidget<TextBox, QPlainTextEdit> {
public:
    QtLogBox(std::string name, QPlainTextEdit* edit) : QtWidget(std::move(name), edit) {
        edit->setReadOnly(true);
        edit->setUndoRedoEnabled(false);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    void setText(const std::string& text) override {
        if (this->text() == text) return;
        log_.set(text);
        {
            Updating updating(updating_);
            q().setPlainText(forDisplay(text));
        }
        raiseHandler(onChange_);
    }
    const std::string& text() const override { return log_.text(); }
    void onChange(std::function<void()> handler) override { onChange_ = std::move(handler); }
    void insertAtStart(const std::string& text) override {
        if (text.empty()) return;
        log_.insertAtStart(text);
        insertShown(QTextCursor::Start, text);
        raiseHandler(onChange_);
    }
    void appendAtEnd(const std::string& text) override {
        if (text.empty()) return;
        log_.appendAtEnd(text);
        insertShown(QTextCursor::End, text);
        raiseHandler(onChange_);
    }

private:
    void insertShown(QTextCursor::MoveOperation where, const std::string& text) {
        Updating updating(updating_);
        QTextCursor cursor(q().document());
        cursor.movePosition(where);
        cursor.insertText(forDisplay(text));
    }

    LogText log_;
    std::function<void()> onChange_;
};

class QtLabel : public QtWidget<Label, QLabel> {
public:
    QtLabel(std::string name, QLabel* label, const std::string& caption) : QtWidget(std::move(name), label) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setCaption(caption);
    }
    void setCaption(const std::string& caption) override {
        caption_ = caption;
        q().setText(forDisplay(caption));
    }
    const std::string& caption() const override { return caption_; }

private:
    std::string caption_;
};

class QtDropDownList : public QtWidget<DropDownList, QComboBox> {
public:
    QtDropDownList(std::string name, QComboBox* combo) : QtWidget(std::move(name), combo) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, &receiver_, [this](int index) {
            showWholeItem();
            picked(index);
        });
    }
    void addItem(const std::string& item) override {
        items_.push_back(item);
        Updating updating(updating_);
        q().addItem(toQt(item));
        // The toolkit selects the first item added to an empty list; ours starts with none.
        if (q().currentIndex() != selected_) q().setCurrentIndex(selected_);
        // A list narrower than its items opens wide enough to show them whole.
        q().view()->setMinimumWidth(q().view()->sizeHintForColumn(0) + 2 * q().view()->frameWidth() + 8);
    }
    const std::vector<std::string>& items() const override { return items_; }
    void setSelectedIndex(int index) override {
        if (index < -1 || index >= static_cast<int>(items_.size())) throw Failure("Invalid property value");
        if (index == selected_) return;
        selected_ = index;
        {
            Updating updating(updating_);
            q().setCurrentIndex(index);
        }
        raiseHandler(onSelect_);
    }
    int selectedIndex() const override { return selected_; }
    void onSelect(std::function<void()> handler) override { onSelect_ = std::move(handler); }

private:
    // The item chosen is the tooltip when the closed list is too narrow to show all of it.
    void showWholeItem() {
        const QString text = q().currentText();
        const int arrow = q().style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &q()) + 8;
        q().setToolTip(q().fontMetrics().horizontalAdvance(text) > q().width() - arrow ? text : QString());
    }
    void picked(int index) {
        if (updating_ || index == selected_) return;
        selected_ = index;
        raiseHandler(onSelect_);
    }

    std::vector<std::string> items_;
    int selected_ = -1;
    std::function<void()> onSelect_;
};

class QtFrame : public QtWidget<Frame, QGroupBox> {
public:
    QtFrame(std::string name, QGroupBox* box, const std::string& caption) : QtWidget(std::move(name), box) {
        setCaption(caption);
    }
    void setCaption(const std::string& caption) override {
        caption_ = caption;
        q().setTitle(toQt(caption));
    }
    const std::string& caption() const override { return caption_; }

private:
    std::string caption_;
};

class QtButton : public QtWidget<Button, QPushButton> {
public:
    QtButton(std::string name, QPushButton* button, const std::string& caption) : QtWidget(std::move(name), button) {
        // Enter in a field must not press a button of the window.
        button->setAutoDefault(false);
        button->setDefault(false);
        setCaption(caption);
        QObject::connect(button, &QPushButton::clicked, &receiver_, [this] { click(); });
    }
    void setCaption(const std::string& caption) override {
        caption_ = caption;
        q().setText(toQt(caption));
    }
    const std::string& caption() const override { return caption_; }
    void onClick(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void click() override {
        if (enabled()) raiseHandler(onClick_);
    }

private:
    std::string caption_;
    std::function<void()> onClick_;
};

// A sunken picture area that tells of a click with the left button released over it.
class PreviewLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            event->accept();
            raiseHandler(onClick);  // may unload the window: nothing of this label is touched after
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }
};

class QtPictureBox : public QtWidget<PictureBox, PreviewLabel> {
public:
    QtPictureBox(std::string name, PreviewLabel* label) : QtWidget(std::move(name), label) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->onClick = [this] { click(); };
    }
    ~QtPictureBox() override { q().onClick = nullptr; }
    void setPicture(std::optional<Image> picture) override {
        picture_ = std::move(picture);
        show();
    }
    const std::optional<Image>& picture() const override { return picture_; }
    void onClick(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void click() override {
        if (enabled()) raiseHandler(onClick_);
    }

private:
    // The picture scaled to fit the box, its proportions kept: shrunk smoothly, enlarged by
    // whole pixels so a small sprite stays crisp.
    void show() {
        if (!picture_ || picture_->width <= 0 || picture_->height <= 0) {
            q().clear();
            return;
        }
        const Image& image = *picture_;
        QImage shown(image.width, image.height, QImage::Format_RGB32);
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
            for (int x = 0; x < image.width; ++x) row[x] = 0xFF000000u | image.at(x, y);
        }
        const QSize room = q().contentsRect().size();
        const bool shrink = image.width > room.width() || image.height > room.height();
        q().setPixmap(QPixmap::fromImage(shown.scaled(room, Qt::KeepAspectRatio,
                                                      shrink ? Qt::SmoothTransformation : Qt::FastTransformation)));
    }

    std::optional<Image> picture_;
    std::function<void()> onClick_;
};

// The top-level widget: the close box asks the owner instead of closing by itself.
class WindowWidget : public QWidget {
public:
    std::function<void()>* closeHandler = nullptr;  // the owner's, while it lives

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closeHandler == nullptr || !*closeHandler) {
            event->accept();  // nobody to ask: the window just hides
            return;
        }
        // The owner unloads the window; this widget is only deleted later, by the event loop.
        event->ignore();
        raiseHandler(*closeHandler);
    }
};

class QtWindow : public Window {
public:
    explicit QtWindow(const std::string& name) : widget_(new WindowWidget), title_(name) {
        widget_->closeHandler = &onClose_;
        widget_->setObjectName(toQt(name));
        widget_->setWindowTitle(toQt(name));
        QFont font = widget_->font();
        font.setPixelSize(kFontPixelSize);
        widget_->setFont(font);
    }

    ~QtWindow() override {
        widget_->closeHandler = nullptr;
        widgets_.clear();  // ends every connection to our handlers
        widget_->hide();
        // We may be inside an event of one of these widgets (a click on "Exit"): the toolkit
        // deletes them once that event is over.
        widget_->deleteLater();
    }

    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

    void setTitle(const std::string& title) override {
        title_ = title;
        widget_->setWindowTitle(toQt(title));
    }
    const std::string& title() const override { return title_; }
    void show() override {
        if (!placed_) placeOnScreen();
        widget_->show();
    }
    void hide() override { widget_->hide(); }
    bool visible() const override { return widget_->isVisible(); }
    void activate() override {
        show();
        widget_->raise();
        widget_->activateWindow();
    }
    void setClientSize(int width, int height) override {
        // The layout is absolute, so the window keeps the size it was designed for.
        if (width > 0 && height > 0) {
            widget_->setFixedSize(width, height);
        } else {
            widget_->setMinimumSize(0, 0);
            widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        sized_ = width > 0 && height > 0;
    }
    void onCloseRequest(std::function<void()> handler) override { onClose_ = std::move(handler); }

    TextBox& addTextBox(const std::string& name, bool multiLine, Frame* parent, Place place) override {
        QWidget& host = parentFor(parent);
        if (multiLine) return add<QtLogBox>(new QPlainTextEdit(&host), place, name);
        return add<QtLineBox>(new QLineEdit(&host), place, name);
    }
    Label& addLabel(const std::string& name, const std::string& caption, Frame* parent, Place place,
                    bool bold) override {
        auto* label = new QLabel(&parentFor(parent));
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        QtLabel& made = add<QtLabel>(label, place, name, caption);
        // A caption wraps only where its place has room for a second line.
        label->setWordWrap(place.height >= 2 * QFontMetrics(label->font()).lineSpacing());
        return made;
    }
    DropDownList& addDropDownList(const std::string& name, Frame* parent, Place place) override {
        return add<QtDropDownList>(new QComboBox(&parentFor(parent)), place, name);
    }
    Frame& addFrame(const std::string& name, const std::string& caption, Frame* parent, Place place) override {
        return add<QtFrame>(new QGroupBox(&parentFor(parent)), place, name, caption);
    }
    Button& addButton(const std::string& name, const std::string& caption, Frame* parent, Place place) override {
        return add<QtButton>(new QPushButton(&parentFor(parent)), place, name, caption);
    }
    PictureBox& addPictureBox(const std::string& name, Frame* parent, Place place) override {
        return add<QtPictureBox>(new PreviewLabel(&parentFor(parent)), place, name);
    }

    Widget* find(const std::string& name) const override {
        for (const auto& widget : widgets_)
            if (widget->name() == name) return widget.get();
        return nullptr;
    }
    std::vector<Widget*> widgets() const override {
        std::vector<Widget*> all;
        all.reserve(widgets_.size());
        for (const auto& widget : widgets_) all.push_back(widget.get());
        return all;
    }

    QWidget& qwidget() const { return *widget_; }

private:
    QWidget& parentFor(Frame* parent) {
        if (parent == nullptr) return *widget_;
        auto* access = dynamic_cast<QtWidgetAccess*>(parent);
        if (access == nullptr || access->qwidget().window() != widget_)
            throw std::invalid_argument("a widget's frame must belong to the same window");
        return access->qwidget();
    }

    // Places the new widget, shows it with its window, and puts it last in the tab order.
    template <class T, class Q, class... Args>
    T& add(Q* made, Place place, const std::string& name, Args&&... args) {
        auto widget = std::make_unique<T>(name, made, std::forward<Args>(args)...);
        T& ref = *widget;
        widgets_.push_back(std::move(widget));
        const QSize hint = made->sizeHint();
        made->setGeometry(place.x, place.y, place.width > 0 ? place.width : hint.width(),
                          place.height > 0 ? place.height : hint.height());
        made->show();
        if (made->focusPolicy() & Qt::TabFocus) {
            if (lastTabStop_ != nullptr) QWidget::setTabOrder(lastTabStop_, made);
            lastTabStop_ = made;
        }
        return ref;
    }

    // The first showing: sized to its widgets when no client size was given, and centred on
    // the screen. Nothing is remembered from one run to the next.
    void placeOnScreen() {
        placed_ = true;
        if (!sized_) widget_->adjustSize();
        QScreen* screen = widget_->screen() != nullptr ? widget_->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QRect available = screen->availableGeometry();
        widget_->move(available.center() - QPoint(widget_->width() / 2, widget_->height() / 2));
    }

    WindowWidget* widget_;  // deleted by the event loop after us
    std::string title_;
    std::function<void()> onClose_;
    std::vector<std::unique_ptr<Widget>> widgets_;
    QWidget* lastTabStop_ = nullptr;
    bool sized_ = false;
    bool placed_ = false;
};

}  // namespace

std::unique_ptr<Window> createQtWindow(const std::string& name) { return std::make_unique<QtWindow>(name); }

QWidget* qtWidgetOf(const Widget& widget) {
    const auto* access = dynamic_cast<const QtWidgetAccess*>(&widget);
    return access != nullptr ? &access->qwidget() : nullptr;
}

QWidget* qtWidgetOf(const Window& window) {
    const auto* ours = dynamic_cast<const QtWindow*>(&window);
    return ours != nullptr ? &ours->qwidget() : nullptr;
}

}  // namespace sparkwell
