/*
 * Shows one picture with a button of the same size over it and reports taps through a block. The
 * owner sets picture, index and block each time it fills the cell, because reuse clears the
 * picture and the block.
 */
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserCollectionViewCell.h"

#include "platform/media/Image.h"

using namespace platform::ui;

void QVPhotosBrowserCollectionViewCell::init() {
    CollectionViewCell::init();
    imageView_ = View::make<ImageView>(contentView()->bounds());
    imageView_->setContentMode(ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    contentView()->addSubview(imageView_);
    touchButton_ = View::make<Button>(contentView()->bounds());
    // Pressed, the tile darkens a little.
    touchButton_->setBackgroundImage(
        platform::media::Image::imageWithColor(platform::media::Rgba{0, 0, 0, 0.1}),
        ControlStateHighlighted);
    touchButton_->setAccessibilityIdentifier("dreamPhotoTile");
    // Index and block are read at the tap, not at set-up, so this one target serves the cell
    // through every reuse.
    touchButton_->addTarget(
        [this](Control&) {
            if (clickBlock_) clickBlock_(index_);
        },
        ControlEventTouchUpInside);
    // Added after the picture so that it lies on top and takes the touches.
    contentView()->addSubview(touchButton_);
}

void QVPhotosBrowserCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    imageView_->setFrame(contentView()->bounds());
    touchButton_->setFrame(contentView()->bounds());
}

void QVPhotosBrowserCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    imageView_->setImage(nullptr);
    clickBlock_ = nullptr;
}
