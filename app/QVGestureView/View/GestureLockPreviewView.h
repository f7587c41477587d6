#pragma once
// The 3 x 3 gesture grid. Nodes are numbered 0..8 row by row from the top left and laid
// out in gestureContentViewRect. A finger path selects each node it enters, once; a node
// lying between two selected ones joins only when the finger itself enters it. When the
// finger lifts after selecting at least one node the grid reports the pattern ("0,1,2,5,8")
// to its delegate and clears its selection; a touch that selected no node reports nothing.
//
// Made with touches off, so it can show a pattern read-only through setPasscode.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class GestureLockPreviewView;

class GestureLockViewDelegate {
  public:
    virtual ~GestureLockViewDelegate() = default;
    virtual void gestureLockViewDidFinish(GestureLockPreviewView& view,
                                          const std::string& passcode) = 0;
};

class GestureLockPreviewView : public platform::ui::View {
  public:
    static constexpr int kNodeCount = 9;

    explicit GestureLockPreviewView(const platform::ui::Rect& frame);
    void init() override;
    void layoutSubviews() override;

    const std::string& passcode() const { return passcode_; }
    // Shows the pattern read-only: clears the selection, selects every listed node below the
    // node count (other entries are skipped) and redraws.
    void setPasscode(const std::string& passcode);

    const std::vector<int>& selectedNodes() const { return selectedNodes_; }
    // The current selection as a pattern string.
    std::string selectedPasscode() const;

    platform::ui::Rect contentViewRect() const { return contentViewRect_; }
    void setContentViewRect(const platform::ui::Rect& rect);
    // The square area of node n inside the grid.
    platform::ui::Rect nodeRect(int node) const;

    platform::media::ImagePtr normalGestureNodeImage() const { return normalNodeImage_; }
    void setNormalGestureNodeImage(platform::media::ImagePtr image);
    platform::media::ImagePtr selectedGestureNodeImage() const { return selectedNodeImage_; }
    void setSelectedGestureNodeImage(platform::media::ImagePtr image);
    // The node pictures, in node order (each shows the selected picture while selected),
    // identified "gestureNode0" ... "gestureNode8".
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& nodeViews() const {
        return nodeViews_;
    }
    std::optional<platform::ui::Color> lineColor() const { return lineColor_; }
    void setLineColor(const platform::ui::Color& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    // The line segments between consecutive selected nodes, in order.
    const std::vector<std::shared_ptr<platform::ui::View>>& lineViews() const { return lineViews_; }

    std::shared_ptr<GestureLockViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureLockViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::ui::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::ui::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::ui::Touch>& touches) override;

  private:
    void trackTouch(const std::vector<platform::ui::Touch>& touches);
    std::optional<int> nodeAtPoint(platform::ui::Point point) const;
    void refreshNodes();

    std::vector<std::shared_ptr<platform::ui::ImageView>> nodeViews_;
    std::vector<std::shared_ptr<platform::ui::View>> lineViews_;
    std::string passcode_;
    std::vector<int> selectedNodes_;
    bool tracking_ = false;
    platform::ui::Rect contentViewRect_;
    platform::media::ImagePtr normalNodeImage_;
    platform::media::ImagePtr selectedNodeImage_;
    std::optional<platform::ui::Color> lineColor_;
    double lineWidth_ = 1;
    std::weak_ptr<GestureLockViewDelegate> delegate_;
};
