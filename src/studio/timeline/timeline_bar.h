#pragma once
#include "studio/timeline/timeline_model.h"

#include <QWidget>

#include <functional>

namespace sparkwell {

// The bar under the scene: the run so far, the stretches cached for a quick seek (as a video
// player shows what is buffered), the loop range, a mark at each moment the script changes
// something, and the playhead. A press or a drag scrubs; a press on a mark seeks to it.
class TimelineBar : public QWidget {
public:
    explicit TimelineBar(QWidget* parent = nullptr);

    void setModel(TimelineModel model);
    const TimelineModel& model() const { return model_; }
    TimelineScale scale() const { return {model_.lengthMs(), width()}; }

    // The moment the author pressed or dragged to.
    std::function<void(std::int64_t ms)> onSeek;

    QSize sizeHint() const override { return {400, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void seekTo(std::int64_t ms);

    TimelineModel model_;
    bool dragging_ = false;
};

}  // namespace sparkwell
