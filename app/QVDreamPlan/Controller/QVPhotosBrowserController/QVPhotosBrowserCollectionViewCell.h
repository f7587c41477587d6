#pragma once
// QVPhotosBrowserCollectionViewCell: one tile of the picture browser's grid, a picture under
// a tap area that darkens while pressed. A tap hands the cell's index to its block; a tap
// whose block is not set does nothing. Main thread only.

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"

class QVPhotosBrowserCollectionViewCell : public platform::ui::CollectionViewCell {
  public:
    static constexpr const char* kIdentifier = "QVPhotosBrowserCollectionViewCell";
    using ClickBlock = std::function<void(long index)>;

    using CollectionViewCell::CollectionViewCell;
    void init() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<platform::ui::ImageView> imageView() const { return imageView_; }
    std::shared_ptr<platform::ui::Button> touchButton() const { return touchButton_; }
    long index() const { return index_; }
    void setIndex(long index) { index_ = index; }
    const ClickBlock& photosBrowserCollectionViewCellClickCell() const { return clickBlock_; }
    void setPhotosBrowserCollectionViewCellClickCell(ClickBlock b) { clickBlock_ = std::move(b); }

  private:
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Button> touchButton_;
    long index_ = 0;
    ClickBlock clickBlock_;
};
