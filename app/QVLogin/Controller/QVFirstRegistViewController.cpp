/*
 * Runs the first step of phone registration, either as the login entry or, in bind mode, to tie a
 * number to a third-party account. The form is a table driven by itemList_; cells are configured
 * when the table asks for them and kept in members, through which typing, checks and replies reach
 * them. Sending checks the number and any captcha, then posts a request whose reply returns
 * through qvConnectionItem and leads to step two, the captcha row or a warning. The
 * verificationHidden_ flag ties the parts together: row heights, cell set-up and the send check
 * read it, so it has to change before the table reloads. The WeChat path uses the same reply
 * method and ends in a login or in this screen pushed again in bind mode.
 */
#include "QVLogin/Controller/QVFirstRegistViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVRegex.h"
#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVLogin/Controller/QVSecondRegistViewController.h"
#include "QVLogin/Model/QVOneRegisterParser.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVLogin/QVLoginBgPicture.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginMgr.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginRequests.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVWireErrorCodes.h"
#include "platform/media/Image.h"
#include "platform/services/Services.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kToastDelay = 1.5;
constexpr double kTypeMismatchToastDelay = 3.0;
constexpr double kSendingToastDelay = 20.0;
constexpr double kSmallFontSize = 15;
constexpr double kLargeFontSize = 25;
constexpr std::size_t kCaptchaMaxLength = 4;
constexpr const char kEmptyPhoneNumberMessage[] = "请输入您的手机号";
constexpr const char kWrongPhoneNumberMessage[] = "请输入正确的11位手机号码";
constexpr const char kEmptyCaptchaMessage[] = "请输入图形验证码";
constexpr const char kUninstalledFormat[] = "需要安装%@客户端才可使用%@登录";

// Removes the plain space character and nothing else: "12 3" becomes "123", while a tab would
// stay. The number is read through this before it is checked or sent, so spaces shown in the field
// do not count.
std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// "%@" filled with the name, in every place.
std::string fillFormat(std::string format, const std::string& name) {
    // The search resumes behind the inserted name. A name that itself held "%@" would otherwise be
    // found and filled again without end.
    for (auto at = format.find("%@"); at != std::string::npos;
         at = format.find("%@", at + name.size()))
        format.replace(at, 2, name);
    return format;
}

long sizeType() { return static_cast<long>(QVDeviceInfo::deviceScreenSizeType()); }

// Text here is UTF-8 while text field ranges count UTF-16 units, so lengths are converted. The
// first byte of a character gives its size: "a" is 1 byte and 1 unit, "中" is 3 bytes and 1 unit,
// and an emoji of 4 bytes is 2 units, a surrogate pair.
std::size_t utf16Length(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        count += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return count;
}

// The text after replacing the UTF-16 range.
std::string replacedText(const std::string& text, TextRange range, const std::string& string) {
    std::size_t unit = 0;
    // Both ends start at the end of the text, so a range that lies beyond it appends. For "ab12"
    // with location 1, length 2 and the string "x", begin becomes 1 and end 3, which gives "a" +
    // "x" + "2" = "ax2".
    std::size_t begin = text.size(), end = text.size();
    for (std::size_t i = 0; i <= text.size();) {
        if (unit == range.location) begin = std::min(begin, i);
        if (unit == range.location + range.length) {
            end = i;
            break;
        }
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unit += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    // A location between the two units of a four-byte character is never met, which leaves begin
    // at the text's end. It is pulled back to end, so the new string goes in there and nothing is
    // removed; without this, part of the text would appear twice.
    if (begin > end) begin = end;
    return text.substr(0, begin) + string + text.substr(end);
}
}  // namespace

// Both removals use the raw pointer, because self() cannot be made once the last shared owner has
// gone.
QVFirstRegistViewController::~QVFirstRegistViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Works once the object is owned by a shared_ptr, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<QVFirstRegistViewController> QVFirstRegistViewController::self() {
    return std::static_pointer_cast<QVFirstRegistViewController>(shared_from_this());
}

QVFirstRegistListEntry QVFirstRegistViewController::entryOfType(long type) {
    return nlohmann::json{{KQVFirstRegistViewUIType, type}};
}

// An entry is either a JSON dictionary with a type or a bind item. A bind item, a missing key and
// a value that is no integer give 0, which heightOfRowType is to send to its default branch, the
// photo row; 0 must therefore stay out of the row types.
long QVFirstRegistViewController::uiTypeOfEntry(const QVFirstRegistListEntry& entry) {
    if (const auto* dictionary = std::get_if<nlohmann::json>(&entry)) {
        auto it = dictionary->find(KQVFirstRegistViewUIType);
        if (it != dictionary->end() && it->is_number_integer()) return it->get<long>();
    }
    return 0;
}

std::shared_ptr<QVGestureAndTouchMgr> QVFirstRegistViewController::gestureAndTouchMgr() {
    if (!gestureAndTouchMgr_) gestureAndTouchMgr_ = std::make_shared<QVGestureAndTouchMgr>();
    return gestureAndTouchMgr_;
}

// ---- Loading

void QVFirstRegistViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // Read once while the list, the background and the bar are built, so the screen type has to be
    // set before the view loads.
    const bool bindMode = firstRegistViewControllerType_ == QVFirstRegistViewControllerTypeBind;
    auto me = self();
    // The cells are registered ahead of reloadData below, which asks for them by identifier.
    QVRegisterFirstRegistCellNibs();
    QVRegistPhotoCell::registerNib();

    // The list.
    weChatInstalled_ = platform::services::Services::shared().wechat().isWXAppInstalled();
    itemList_.clear();
    if (bindMode) {
        // Without a bind item an empty one takes its place, so the photo row is there in either
        // case. calculateBottomCellHeight subtracts that row's height in bind mode without looking
        // at the list.
        itemList_.push_back(thirdPartyBindItem_ ? thirdPartyBindItem_
                                                : std::make_shared<QVThirdPartyBindItem>());
    }
    // List order is row order. The captcha row is left out here; handleReturnBackEvent puts it
    // straight after the phone number row when it is needed.
    for (long type : {QVFirstRegistViewUITypePhoneNumber, QVFirstRegistViewUITypeWarning,
                      QVFirstRegistViewUITypeButton, QVFirstRegistViewUITypeOldPhoneUnavailable})
        itemList_.push_back(entryOfType(type));
    // The installed state was read once above and is used again for the bottom row's height.
    // Asking afresh there could give an answer that no longer fits the rows added here.
    if (!bindMode && weChatInstalled_) {
        itemList_.push_back(entryOfType(QVFirstRegistViewUITypeThirdPartyDescription));
        itemList_.push_back(entryOfType(QVFirstRegistViewUITypeThirdParty));
    }
    itemList_.push_back(entryOfType(QVFirstRegistViewUITypeBottom));

    // Background: the still cover while the screen slides in and out.
    view()->setBackgroundColor(Color::white(1.0, 0.0));
    const Rect bounds = view()->bounds();
    bgView_ = View::make<View>(bounds);
    bgView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    bgView_->setBackgroundColor(Color::black());
    bgView_->setAlpha(0.7);
    view()->insertSubview(bgView_, 0);
    if (bindMode) {
        bgView_->setHidden(true);
    } else {
        // Decoded off the main loop; the still cover shows it once it is ready.
        const auto size = QVLoginBgPicture::size();
        const double height = QVDeviceInfo::screenHeight();
        double width = QVDeviceInfo::screenWidth();
        // Scales the picture to the full screen height and keeps its proportions: 1000 by 2000 on
        // a screen 800 high becomes 1000 * 800 / 2000 = 400 wide. With no known size, or a height
        // of zero, the screen width is used and the division is avoided.
        if (size && size->height > 0) width = size->width * height / size->height;
        bgImageView_ = View::make<ImageView>();
        bgImageView_->setFrame(Rect{0, 0, width, height});
        // Inserted at index 0 after bgView_ was, so it lands beneath it and the black at 0.7 dims
        // the picture.
        view()->insertSubview(bgImageView_, 0);
        std::weak_ptr<ImageView> cover = bgImageView_;
        // Loading may finish after the screen has gone, so the callback holds the image view
        // weakly and then does nothing.
        QVLoginBgPicture::load([cover](const platform::media::ImagePtr& picture) {
            if (auto view = cover.lock()) view->setImage(picture);
        });
    }

    tableView_ = View::make<TableView>(bounds, TableViewStyle::Plain);
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setScrollEnabled(false);
    tableView_->setAccessibilityIdentifier("firstRegistList");
    // This size class gets fixed heights for the bottom row instead of one fitted to the screen,
    // so the rows may run past the lower edge and need scrolling.
    if (!bindMode && sizeType() == KQVDeviceScreenSize4S) tableView_->setScrollEnabled(true);
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    view()->insertSubviewAbove(tableView_, bgView_);
    tableViewTopViewConstraint_ =
        tableView_->topAnchor().constraintEqualToAnchor(view()->topAnchor(), isIPhoneX() ? 88 : 64);
    LayoutConstraint::activateConstraints({
        tableViewTopViewConstraint_,
        tableView_->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor()),
        tableView_->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor()),
        tableView_->bottomAnchor().constraintEqualToAnchor(view()->bottomAnchor()),
    });

    // A tap on the list closes the keyboard; taps still reach the rows.
    std::weak_ptr<QVFirstRegistViewController> weak = me;
    // The screen owns this recognizer, so the callback takes a weak pointer. A strong one would
    // form a cycle, and the destructor, which removes the connection items and observers, would
    // not run.
    tableTapGestureRecognizer_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto screen = weak.lock()) endEditing(*screen->view(), true);
    });
    tableTapGestureRecognizer_->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tableTapGestureRecognizer_);

    // The bar.
    auto bar = navigationBar();
    bar->setBarTitle(bindMode ? KQVThirdPartyBindPhone : KQVRegister);
    setTitle(bindMode ? KQVThirdPartyBindPhone : KQVRegister);
    if (bindMode) {
        bar->setLeftBarItemTarget(
            QVTargetAction::make(std::weak_ptr<const void>(me), [weak](QVSender) {
                if (auto screen = weak.lock()) screen->handleBackButtonClickEvent();
            }));
    } else {
        bar->setRightBarItemTarget(me, &QVFirstRegistViewController::handleBarCloseEvent);
        if (auto close = bar->rightBarItem()) close->setAccessibilityIdentifier("loginCloseButton");
    }
    bar->setBackgroundColor(Color::clear());
    view()->bringSubviewToFront(bar);
    // Set before the reload below, because the heights and the cell set-up read it; it matches the
    // list just built, which has no captcha row.
    verificationHidden_ = true;

    tableView_->reloadData();

    auto& center = platform::NotificationCenter::defaultCenter();
    // The notification is not tied to one field here, so the handler itself sorts out which field
    // sent it.
    center.addObserver<QVFirstRegistViewController>(
        me, TextFieldTextDidChangeNotification,
        [](QVFirstRegistViewController& s, const platform::Notification& n) {
            s.handleTextChangeNotification(n);
        });
    // QVVerstionUpdateMgr posts this just before it builds the offer screen, which gives this
    // screen the chance to close its keyboard first.
    center.addObserver<QVFirstRegistViewController>(
        me, KQVUpdateVersionNotification,
        [](QVFirstRegistViewController& s, const platform::Notification& n) {
            s.handleUpdateVersionNotification(n);
        });
}

// ---- Appearing and leaving

void QVFirstRegistViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // Undoes the hiding done in viewWillDisappear; without it the list and the bar would stay away
    // after a return from step two.
    if (tableView_) tableView_->setHidden(false);
    navigationBar()->setHidden(false);
    // The login flow's own stack shows no background either: the animated one behind it
    // shows through.
    if (auto nav = navigationController();
        nav && firstRegistViewControllerType_ == QVFirstRegistViewControllerTypeLogin &&
        !nav->viewControllers().empty() && nav->viewControllers().front().get() == this)
        nav->view()->setBackgroundColor(Color::clear());
    QVBuriedPointTool::registerModuleBuriedPointEvent("register000");
}

void QVFirstRegistViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    popGesture_.take(*this, self());
}

void QVFirstRegistViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // Pairs with take in viewDidAppear. While this screen is the gesture's delegate,
    // gestureRecognizerShouldBegin turns a swipe into a back step here, so the gesture has to be
    // returned before another screen relies on it.
    popGesture_.giveBack(*this, this);
    endEditing(*view(), true);
    // Just the background is left to be seen during the transition; viewWillAppear shows both
    // again.
    if (tableView_) tableView_->setHidden(true);
    navigationBar()->setHidden(true);
}

bool QVFirstRegistViewController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    (void)g;
    // A swipe is a plain back step, never an interactive one.
    handleBackButtonClickEvent();
    return false;
}

void QVFirstRegistViewController::handleBackButtonClickEvent() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- List

long QVFirstRegistViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                  long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList_.size());
}

// The heights must agree with what calculateBottomCellHeight subtracts, or the rows no longer add
// up to the screen height.
double QVFirstRegistViewController::heightOfRowType(long type) const {
    switch (type) {
        case QVFirstRegistViewUITypePhoneNumber:
            return QVFirstRegistPhoneNumberInputCell::cellHeight(firstRegistViewControllerType_);
        case QVFirstRegistViewUITypeWarning:
            return QVFirstRegistWarningCell::cellHeight();
        case QVFirstRegistViewUITypeVerification:
            return QVFirstRegistVerificationInputCell::cellHeight();
        case QVFirstRegistViewUITypeButton:
            return QVFirstRegistButtonCell::cellHeight();
        case QVFirstRegistViewUITypeOldPhoneUnavailable:
            return QVFirstRegistOldPhoneUnavailableCell::cellHeight();
        case QVFirstRegistViewUITypeThirdPartyDescription:
            return QVFirstRegistThirdPartyDescriptionCell::cellHeight(verificationHidden_);
        case QVFirstRegistViewUITypeThirdParty:
            return QVFirstRegistThirdPartyRegistCell::cellHeight();
        case QVFirstRegistViewUITypeBottom:
            // The called method is not declared const but writes no member. It has to stay that
            // way while a const method reaches it through this cast.
            return const_cast<QVFirstRegistViewController*>(this)->calculateBottomCellHeight();
        default:
            return QVRegistPhotoCell::cellHeight();
    }
}

double QVFirstRegistViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    (void)tableView;
    // A row outside the list gets height 0, matching the blank cell that
    // tableView_cellForRowAtIndexPath returns for it.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(itemList_.size())) return 0;
    return heightOfRowType(uiTypeOfEntry(itemList_[static_cast<std::size_t>(indexPath.row)]));
}

// Works out the filler that lets the rows end at the lower edge of the screen. The subtractions
// mirror the rows put into itemList_, so a row added there needs its height taken off here too.
double QVFirstRegistViewController::calculateBottomCellHeight() {
    const bool bindMode = firstRegistViewControllerType_ == QVFirstRegistViewControllerTypeBind;
    // This size class skips the sum. In bind mode the filler is 116 high, or 76 with the captcha
    // row; in login mode it is 80 or 76.
    if (sizeType() == KQVDeviceScreenSize4S) {
        if (bindMode) return verificationHidden_ ? 116 : 76;
        return verificationHidden_ ? 80 : 76;
    }
    double height = QVDeviceInfo::screenHeight() - QVDeviceInfo::navigationAndStatusBarHeight();
    if (bindMode) height -= QVRegistPhotoCell::cellHeight();
    height -= QVFirstRegistPhoneNumberInputCell::cellHeight(firstRegistViewControllerType_);
    height -= QVFirstRegistWarningCell::cellHeight();
    height -= QVFirstRegistButtonCell::cellHeight();
    height -= QVFirstRegistOldPhoneUnavailableCell::cellHeight();
    if (!bindMode && weChatInstalled_) {
        height -= QVFirstRegistThirdPartyDescriptionCell::cellHeight(verificationHidden_);
        height -= QVFirstRegistThirdPartyRegistCell::cellHeight();
    }
    // The captcha row takes its height from the filler, so showing it leaves the total unchanged
    // as long as the filler has that much to give.
    if (!verificationHidden_) height -= QVFirstRegistVerificationInputCell::cellHeight();
    // With a screen of 667, a bar of 64 and rows of 500 the filler is 103. Rows of 650 would give
    // -47, which becomes 0, as a row height cannot be negative.
    return std::max(0.0, height);
}

std::shared_ptr<TableViewCell> QVFirstRegistViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(itemList_.size()))
        return View::make<TableViewCell>();
    const auto& entry = itemList_[static_cast<std::size_t>(indexPath.row)];
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    auto cellOf = [&](const char* identifier) {
        return QVBaseUICommon::cellFromIdentifier(identifier, table);
    };

    // Bind entries carry no type, so they are handled before the switch.
    if (const auto* bindItem = std::get_if<std::shared_ptr<QVThirdPartyBindItem>>(&entry)) {
        auto cell = std::dynamic_pointer_cast<QVRegistPhotoCell>(
            cellOf(QVRegistPhotoCell::kReuseIdentifier));
        if (!cell) return View::make<TableViewCell>();
        if (*bindItem) cell->setThirdPartyBindItem(**bindItem);
        return cell;
    }

    // When a cell cannot be had, or is of another class than expected, the case breaks out to the
    // blank cell at the end, so the table gets a cell rather than null.
    switch (uiTypeOfEntry(entry)) {
        case QVFirstRegistViewUITypePhoneNumber: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistPhoneNumberInputCell>(
                cellOf(QVFirstRegistPhoneNumberInputCell::kReuseIdentifier));
            if (!cell) break;
            configurePhoneNumberCell(cell);
            return cell;
        }
        case QVFirstRegistViewUITypeWarning: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistWarningCell>(
                cellOf(QVFirstRegistWarningCell::kReuseIdentifier));
            if (!cell) break;
            // hiddenNoticeView writes into this cell; before the row has been configured its calls
            // have no effect.
            firstRegistWarningCell_ = cell;
            return cell;
        }
        case QVFirstRegistViewUITypeVerification: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistVerificationInputCell>(
                cellOf(QVFirstRegistVerificationInputCell::kReuseIdentifier));
            if (!cell) break;
            configureVerificationCell(cell);
            return cell;
        }
        case QVFirstRegistViewUITypeButton: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistButtonCell>(
                cellOf(QVFirstRegistButtonCell::kReuseIdentifier));
            if (!cell) break;
            configureButtonCell(cell);
            return cell;
        }
        case QVFirstRegistViewUITypeOldPhoneUnavailable: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistOldPhoneUnavailableCell>(
                cellOf(QVFirstRegistOldPhoneUnavailableCell::kReuseIdentifier));
            if (!cell) break;
            cell->jumpToChangePhoneNumberEventBlock = [weak] {
                // Recorded even when the screen is gone.
                QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02001");
                if (auto screen = weak.lock()) screen->handleJumpToChangePhoneNumberEvent();
            };
            return cell;
        }
        case QVFirstRegistViewUITypeThirdPartyDescription: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistThirdPartyDescriptionCell>(
                cellOf(QVFirstRegistThirdPartyDescriptionCell::kReuseIdentifier));
            if (!cell) break;
            configureDescriptionCell(cell);
            return cell;
        }
        case QVFirstRegistViewUITypeThirdParty: {
            auto cell = std::dynamic_pointer_cast<QVFirstRegistThirdPartyRegistCell>(
                cellOf(QVFirstRegistThirdPartyRegistCell::kReuseIdentifier));
            if (!cell) break;
            cell->thirdPartyButtonEventBlock = [weak](long thirdPartyType) {
                auto screen = weak.lock();
                if (!screen) return;
                // Installs the taker for the authorization code before the authorization starts,
                // so the code finds it when it arrives.
                screen->loadThirdPartyLoginRequest();
                if (thirdPartyType == QVThirdPartyTypeWeChat) {
                    QVBuriedPointTool::registerModuleBuriedPointEvent("register017");
                    screen->handleThirdPartyAuthorizationEvent(thirdPartyType);
                }
            };
            return cell;
        }
        case QVFirstRegistViewUITypeBottom: {
            auto cell = cellOf(QVFirstRegistBottomCell::kReuseIdentifier);
            if (cell) return cell;
            break;
        }
        default:
            break;
    }
    return View::make<TableViewCell>();
}

void QVFirstRegistViewController::configurePhoneNumberCell(
    const std::shared_ptr<QVFirstRegistPhoneNumberInputCell>& cell) {
    firstRegistPhoneNumberInputCell_ = cell;
    cell->phoneNumberTextField->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self()));
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    // Typing reaches the warning row and the send button through this block. The cell is kept by
    // the screen, so the screen is captured weakly.
    cell->phoneNumberTextField->setTextFieldInputBlock([weak](const std::string& hint) {
        if (auto screen = weak.lock()) screen->handlePhoneNumberInput(hint);
    });
    const bool bindMode = firstRegistViewControllerType_ == QVFirstRegistViewControllerTypeBind;
    static constexpr double kTopLogin[6] = {70, 40, 45, 70, 70, 88};
    static constexpr double kTopBind[6] = {50, 40, 45, 50, 50, 50};
    const long type = sizeType();
    // The size class picks the top spacing, and a class outside 0 to 5 falls back to entry 0.
    // Class 5 gives 88 in login mode and 50 in bind mode; class 7 would give 70 and 50.
    const std::size_t index = type >= 0 && type <= 5 ? static_cast<std::size_t>(type) : 0;
    cell->phoneNumberTextFieldTopConstraint->setConstant(bindMode ? kTopBind[index]
                                                                  : kTopLogin[index]);
}

void QVFirstRegistViewController::handlePhoneNumberInput(const std::string& hint) {
    // An empty hint means there is nothing to object to and hides the warning; a hint with text is
    // shown as the warning.
    hiddenNoticeView(hint.empty(), hint);
    if (!firstRegistPhoneNumberInputCell_) return;
    const std::string number =
        withoutSpaces(firstRegistPhoneNumberInputCell_->phoneNumberTextField->text());
    if (number.empty()) {
        setRegistButtonEnabled(false);
        return;
    }
    // Counts as not agreed while the button row has not been configured yet, as there is no tick
    // to read.
    const bool agreed = firstRegistButtonCell_ && firstRegistButtonCell_->agreeButton->isSelected();
    // A quick test while typing: at least 11 units and a leading 1. The full check waits for
    // handleRegistButtonEvent, so an enabled button does not yet mean a valid number. The early
    // return above guarantees that front() has a character to read.
    setRegistButtonEnabled(agreed && utf16Length(number) >= 11 && number.front() == '1');
}

void QVFirstRegistViewController::setRegistButtonEnabled(bool enabled) {
    if (firstRegistButtonCell_) firstRegistButtonCell_->registButton->setEnabled(enabled);
}

void QVFirstRegistViewController::configureVerificationCell(
    const std::shared_ptr<QVFirstRegistVerificationInputCell>& cell) {
    firstRegistVerificationInputCell_ = cell;
    cell->verificationTextField->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self()));
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    cell->verificationButtonEventBlock = [weak] {
        if (auto screen = weak.lock()) screen->loadPictureAuthCodeRequest();
    };
    // The three views follow the flag at each configuration, since a reused cell may still show
    // the state of an earlier one.
    cell->verificationTextField->setHidden(verificationHidden_);
    cell->verficationBtn->setHidden(verificationHidden_);
    cell->lineView->setHidden(verificationHidden_);
    if (verificationHidden_) return;
    // Each configuration asks for a fresh answer.
    cell->verificationTextField->setText("");
    // The font and the send button are put by hand into the state that
    // handleTextChangeNotification gives an empty captcha: size 15 and disabled.
    cell->verificationTextField->setFont(Font::systemFont(kSmallFontSize));
    setRegistButtonEnabled(false);
}

void QVFirstRegistViewController::configureButtonCell(
    const std::shared_ptr<QVFirstRegistButtonCell>& cell) {
    // Compared before the member is overwritten. A reload that brings the same cell back leaves
    // its button as it was, while a new cell goes through the captcha test below.
    const bool known = firstRegistButtonCell_ == cell;
    firstRegistButtonCell_ = cell;
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    cell->registButtonEventBlock = [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        QVBuriedPointTool::registerModuleBuriedPointEvent(
            screen->firstRegistViewControllerType_ == QVFirstRegistViewControllerTypeBind
                ? "register018"
                : "register001");
        screen->handleRegistButtonEvent();
    };
    cell->serviceAgreementButtonEventBlock = [weak] {
        if (auto screen = weak.lock()) screen->handleServiceAgreementEvent();
    };
    cell->privacyPolicyButtonEventBlock = [weak] {
        if (auto screen = weak.lock()) screen->handlePrivacyPolicyEvent();
    };
    // A row shown the first time while a captcha is due waits for the answer.
    if (!known && !verificationHidden_ && firstRegistVerificationInputCell_ &&
        firstRegistVerificationInputCell_->verificationTextField->text().empty())
        cell->registButton->setEnabled(false);
}

void QVFirstRegistViewController::configureDescriptionCell(
    const std::shared_ptr<QVFirstRegistThirdPartyDescriptionCell>& cell) {
    // Index by size class 0..5; a negative value keeps the laid-out spacing.
    static constexpr double kLaidOut = 100;
    static constexpr double kWithoutCaptcha[6] = {kLaidOut, 40, 70, kLaidOut, kLaidOut, 178};
    static constexpr double kWithCaptcha[6] = {100, 50, 34, 100, kLaidOut, 132};
    const long type = sizeType();
    const std::size_t index = type >= 0 && type <= 5 ? static_cast<std::size_t>(type) : 0;
    // The spacing shrinks where the captcha row needs the room: class 2 goes from 70 to 34 and
    // class 5 from 178 to 132. The row's own height follows the same flag through cellHeight, so
    // the flag has to change before a reload, not after it.
    cell->descriptionLabelTopConstraint->setConstant(verificationHidden_ ? kWithoutCaptcha[index]
                                                                         : kWithCaptcha[index]);
}

// ---- Typing

bool QVFirstRegistViewController::textField(TextField& field, TextRange range,
                                            const std::string& string) {
    auto captcha = firstRegistVerificationInputCell_;
    // Judges the text as it would be after the edit, so a paste is accepted or refused as a whole.
    // With "ab" in the field, pasting "cd" gives 4 and passes, while "cde" gives 5 and is refused.
    // Deleting shortens the text and passes.
    if (captcha && !verificationHidden_ && &field == captcha->verificationTextField.get())
        return utf16Length(replacedText(field.text(), range, string)) <= kCaptchaMaxLength;
    // The phone field decides for itself and its answer is passed on. Fields that are neither of
    // the two are edited freely.
    auto phone = firstRegistPhoneNumberInputCell_;
    if (phone && &field == phone->phoneNumberTextField.get())
        return phone->phoneNumberTextField->formatTextField(field, range, string);
    return true;
}

void QVFirstRegistViewController::handleTextChangeNotification(
    const platform::Notification& notification) {
    // The sender may be any text field in the app, so it is compared by address with the two
    // fields kept here; others fall through untouched.
    const auto* sender = notification.objectAs<std::shared_ptr<TextField>>();
    if (!sender || !*sender) return;
    const TextField* field = sender->get();
    if (auto phone = firstRegistPhoneNumberInputCell_;
        phone && field == phone->phoneNumberTextField.get()) {
        const bool empty = field->text().empty();
        // The small size applies while the field is empty, the large one once there are digits.
        // The clear button follows the same test.
        phone->phoneNumberTextField->setFont(
            Font::systemFont(empty ? kSmallFontSize : kLargeFontSize));
        phone->clearButton->setHidden(empty);
        return;
    }
    if (auto captcha = firstRegistVerificationInputCell_;
        captcha && field == captcha->verificationTextField.get()) {
        const bool empty = field->text().empty();
        captcha->verificationTextField->setFont(
            Font::systemFont(empty ? kSmallFontSize : kLargeFontSize));
        // Any answer enables the button; the phone number is still checked when it is tapped.
        setRegistButtonEnabled(!empty);
    }
}

void QVFirstRegistViewController::handleUpdateVersionNotification(const platform::Notification&) {
    // Asking for the view would load it, so a screen without one is left alone.
    if (isViewLoaded()) endEditing(*view(), true);
}

// ---- Send

void QVFirstRegistViewController::handleRegistButtonEvent() {
    // Checks run from the cheapest to the last obstacle, and the first one that fails ends the
    // attempt with its own message. A phone row not yet configured counts as an empty number.
    const std::string number =
        firstRegistPhoneNumberInputCell_
            ? withoutSpaces(firstRegistPhoneNumberInputCell_->phoneNumberTextField->text())
            : std::string();
    endEditing(*view(), true);
    if (number.empty()) {
        hiddenNoticeView(false, kEmptyPhoneNumberMessage);
        return;
    }
    if (!QVRegex::validatePhoneNumber(number)) {
        hiddenNoticeView(false, kWrongPhoneNumberMessage);
        return;
    }
    // While a captcha is due, a missing row counts as an empty answer, so no request goes out
    // without one.
    if (!verificationHidden_ &&
        (!firstRegistVerificationInputCell_ ||
         firstRegistVerificationInputCell_->verificationTextField->text().empty())) {
        showToastViewWithText(kEmptyCaptchaMessage);
        return;
    }
    hiddenNoticeView(true, "");
    // Stays for up to 20 seconds; qvConnectionItem hides it as soon as the reply or an error
    // arrives.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kSendingToastDelay);
    handleMessageAuthCodeRequest();
}

void QVFirstRegistViewController::handleMessageAuthCodeRequest() {
    // Remembered at the moment of sending. Step two gets this value, so it works with the number
    // the code was asked for even if the field was edited while the request was running.
    currentPhoneNumber_ =
        firstRegistPhoneNumberInputCell_
            ? withoutSpaces(firstRegistPhoneNumberInputCell_->phoneNumberTextField->text())
            : std::string();
    std::string validateCode;
    // Before the captcha row has been configured there is no cell, and the code goes out empty.
    if (firstRegistVerificationInputCell_)
        validateCode = firstRegistVerificationInputCell_->verificationTextField->text();
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    // openId_ came with the picture last loaded, and is sent along with the answer to it.
    builder->buildPostData(currentPhoneNumber_, validateCode, openId_, 1, 1);
    sendConnectionItem(builder->requestURL(), builder->postData(), QVConnectionTypeSendAuthCode);
}

void QVFirstRegistViewController::sendConnectionItem(const std::string& url,
                                                     const std::string& body,
                                                     QVConnectionType type) {
    auto item = QVConnectionItem::connectionItem(
        url, body, std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    // The type is what qvConnectionItem later tells the replies apart by, so it is set before the
    // item is handed over.
    item->setConnectionType(type).setIsLimitTime(false).setHttpHeaders(
        QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVFirstRegistViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                   const std::optional<QVNetworkError>& error) {
    if (!item) return;
    const auto type = item->connectionType();
    // Replies of other types leave before the next line, so they do not take down a toast that is
    // not theirs.
    if (type != QVConnectionTypeSendAuthCode && type != QVConnectionTypeThirdPartyLogin) return;
    // The toast is shared, so the sending indicator is hidden first; a toast shown below would
    // otherwise be hidden along with it.
    QVToastView::sharedToastView()->hide();
    if (error) {
        // Errors that are not network errors end here without a message; the indicator is already
        // gone.
        if (!error->isNetError()) return;
        showToastViewWithText(error->errorMessage());
        // Puts the captcha button back to its stock picture. Tapping it runs
        // loadPictureAuthCodeRequest, which fetches a new one.
        if (auto captcha = firstRegistVerificationInputCell_) {
            captcha->verificationTextField->setFont(Font::systemFont(kSmallFontSize));
            captcha->verficationBtn->setBackgroundImage(
                platform::media::Image::named("identifyingCode"), ControlStateNormal);
        }
        return;
    }
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) {
        // An unreadable reply is reported for the code request alone; after a WeChat login it
        // passes in silence.
        if (type == QVConnectionTypeSendAuthCode) showToastViewWithText(KQVNetResponseErrorMessage);
        return;
    }
    if (type == QVConnectionTypeThirdPartyLogin)
        handleThirdPartyLoginResponse(*response);
    else
        handleSendSmsResponse(*response);
}

void QVFirstRegistViewController::handleSendSmsResponse(const nlohmann::json& response) {
    auto parser = QVOneRegisterParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    const std::string message = parser->message().value_or("");
    // The type named inside the reply has to match the request. On a mismatch its message, if
    // there is one, is shown for 3 seconds and nothing else in the reply is used.
    if (parser->type() != QVConnectionTypeSendAuthCode) {
        if (!message.empty())
            QVToastView::sharedToastViewWithText(message)->showInView(view(),
                                                                      kTypeMismatchToastDelay);
        return;
    }
    if (!parser->isSuccess()) {
        // The number's codes are used up (a stranger may have asked for them): step two opens
        // with the refusal and its SMS-up login, which no send limit touches.
        if (parser->error() == KQVErrorCodeSendCodeRefused &&
            firstRegistViewControllerType_ != QVFirstRegistViewControllerTypeBind) {
            hiddenNoticeView(true, "");
            auto second = ViewController::make<QVSecondRegistViewController>();
            second->setPhoneNumber(currentPhoneNumber_);
            // Step two is given an empty item in place of one from the reply; the text of the
            // refusal travels in the warning string instead.
            second->setOneRegisterItem(std::make_shared<QVOneRegisterItem>());
            second->setWarningString(message);
            second->setCodeSendRefused(true);
            pushSecondRegist(second);
            return;
        }
        hiddenNoticeView(false, message);
        // The server asks for a captcha (a number that has had many codes): the row appears,
        // as after coming back from step two, so the user can answer it.
        if (parser->error() == KQVErrorCodeCaptchaInvalid && verificationHidden_) {
            // This already loads a picture, so the return keeps the request below from being sent
            // a second time.
            handleReturnBackEvent();
            return;
        }
        // After other refusals a new picture and openId_ are fetched for the next attempt. Where
        // no captcha cell exists yet, just openId_ changes.
        loadPictureAuthCodeRequest();
        return;
    }
    hiddenNoticeView(true, "");
    // A copy of its own, so step two's item does not depend on the parser, which ends with this
    // method.
    auto item = std::make_shared<QVOneRegisterItem>(*parser->oneRegisterItem());
    auto second = ViewController::make<QVSecondRegistViewController>();
    second->setPhoneNumber(currentPhoneNumber_);
    second->setOneRegisterItem(item);
    second->setWarningString(item->showOverMsm);
    second->setThirdPartyBindItem(thirdPartyBindItem_);
    second->setDescriptionString(item->authCodedDescription);
    // Carries the mode on to step two; in login mode its type is left as it was made.
    if (firstRegistViewControllerType_ == QVFirstRegistViewControllerTypeBind)
        second->setSecondRegistViewControllerType(QVSecondRegistViewControllerTypeBind);
    pushSecondRegist(second);
}

void QVFirstRegistViewController::pushSecondRegist(
    const std::shared_ptr<QVSecondRegistViewController>& second) {
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    // Coming back from step two makes a captcha due. The block is kept by the other screen, so
    // this one is captured weakly.
    second->setReturnBackEventBlock([weak] {
        if (auto screen = weak.lock()) screen->handleReturnBackEvent();
    });
    if (auto nav = navigationController()) nav->pushViewController(second, true);
}

// ---- Captcha

void QVFirstRegistViewController::loadPictureAuthCodeRequest() {
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    QVPictureAuthCodeMgr::shareInstance()->handleGetPictureAuthCodeEvent(
        [weak](const std::string& openId, const platform::media::ImagePtr& image) {
            auto screen = weak.lock();
            if (!screen) return;
            if (auto captcha = screen->firstRegistVerificationInputCell_)
                captcha->verficationBtn->setBackgroundImage(image, ControlStateNormal);
            // Stored whether or not the captcha cell exists, because handleReturnBackEvent asks
            // for the picture before its row has been inserted.
            screen->openId_ = openId;
        });
}

void QVFirstRegistViewController::handleReturnBackEvent() {
    loadPictureAuthCodeRequest();
    // Cleared before the reload at the end, so that the heights and the captcha cell are worked
    // out for the shown state. From here on handleRegistButtonEvent also insists on an answer.
    verificationHidden_ = false;
    auto phone = firstRegistPhoneNumberInputCell_;
    if (!phone || !tableView_) return;
    // The position is looked up rather than assumed, since the phone number is row 0 in login mode
    // and row 1 in bind mode, behind the photo row.
    auto indexPath = tableView_->indexPathForCell(*phone);
    if (!indexPath) return;
    const auto next = static_cast<std::size_t>(indexPath->row) + 1;
    // Keeps the captcha row single however often the user returns. In login mode the first return
    // finds the warning at row 1 and inserts the captcha there, moving the warning to 2; the next
    // return finds the captcha at row 1 and leaves the list alone.
    if (next < itemList_.size()) {
        const auto& following = itemList_[next];
        if (std::holds_alternative<nlohmann::json>(following) &&
            uiTypeOfEntry(following) != QVFirstRegistViewUITypeVerification)
            itemList_.insert(itemList_.begin() + static_cast<long>(next),
                             entryOfType(QVFirstRegistViewUITypeVerification));
    }
    // Runs even when no row was inserted: the captcha cell is then configured anew and its old
    // answer cleared.
    tableView_->reloadData();
}

// ---- WeChat

void QVFirstRegistViewController::loadThirdPartyLoginRequest() {
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    // The block sits in the shared routes and may outlive this screen, so it holds the screen
    // weakly and drops the code once it is gone.
    QVAppRoutes::shared().setThirdPartyLoginBlock([weak](const std::string& code) {
        auto screen = weak.lock();
        if (!screen) return;
        auto builder = QVThirdPartyLoginBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData(code, QVThirdPartyTypeWeChat);
        screen->sendConnectionItem(builder->requestURL(), builder->postData(),
                                   QVConnectionTypeThirdPartyLogin);
    });
}

void QVFirstRegistViewController::handleThirdPartyAuthorizationEvent(long thirdPartyType) {
    std::weak_ptr<QVFirstRegistViewController> weak = self();
    auto& manager = QVThirdPartyLoginMgr::sharedThirdPartyLoginMgr();
    // Set before the authorization starts, which may need it. The name fills both places of the
    // format: "微信" gives "需要安装微信客户端才可使用微信登录".
    manager.setUninstalledThirdPartyEventBlock([weak](const std::string& name) {
        if (auto screen = weak.lock())
            screen->showThirdPartyUninstallAlert(fillFormat(kUninstalledFormat, name));
    });
    manager.handleThirdPartyAuthorization(thirdPartyType, KQVThirdPartyStateFirstRegist);
}

void QVFirstRegistViewController::handleThirdPartyLoginResponse(const nlohmann::json& response) {
    auto parser = QVThirdPartyLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    const std::string message = parser->message().value_or("");
    if (parser->type() != QVConnectionTypeThirdPartyLogin) {
        if (!message.empty())
            QVToastView::sharedToastViewWithText(message)->showInView(view(),
                                                                      kTypeMismatchToastDelay);
        return;
    }
    if (!parser->isSuccess()) {
        // A refusal that means the user was kicked offline shows no toast here, nor does one
        // without a message.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser->error())) && !message.empty())
            showToastViewWithText(message);
        return;
    }
    // A bound account is a finished login: the login data is handed over first, then the gesture
    // set-up follows. An unbound one still needs a phone number and goes on to the bind screen.
    // Any other status leaves the user where they are.
    if (parser->thirdPartyLoginBindStatus() == QVThirdPartyLoginBindStatusBound) {
        QVUserLoginMgr::sharedUserLoginMgr().handleLoginSuccessEvent(parser->loginInfo());
        QVUserLoginMgr::handOverToGestureSetUp(self(), gestureAndTouchMgr());
    } else if (parser->thirdPartyLoginBindStatus() == QVThirdPartyLoginBindStatusUnbound) {
        showFirstRegistViewControllerBind(parser->thirdPartyBindItem());
    }
}

void QVFirstRegistViewController::showFirstRegistViewControllerBind(
    const QVThirdPartyBindItem& item) {
    // The same class serves as the bind screen. Its type and item are set before the push, because
    // viewDidLoad builds the list, the background and the bar from them.
    auto bind = ViewController::make<QVFirstRegistViewController>();
    bind->setFirstRegistViewControllerType(QVFirstRegistViewControllerTypeBind);
    bind->setThirdPartyBindItem(std::make_shared<QVThirdPartyBindItem>(item));
    if (auto nav = navigationController()) nav->pushViewController(bind, true);
}

void QVFirstRegistViewController::showThirdPartyUninstallAlert(const std::string& text) {
    if (text.empty()) return;
    QVAlertViewMgr::showAlertView(self(), text, "", "确定", nullptr);
}

// ---- Warning and toasts

void QVFirstRegistViewController::hiddenNoticeView(bool hidden, const std::string& text) {
    // The text is used just for showing; when hiding, the label keeps its old text out of sight.
    auto warning = firstRegistWarningCell_;
    if (!warning) return;
    warning->noticeIcon->setHidden(hidden);
    warning->noticeLabel->setHidden(hidden);
    if (!hidden) warning->noticeLabel->setText(text);
}

void QVFirstRegistViewController::showToastViewWithText(const std::string& text) {
    QVToastView::sharedToastViewWithText(text)->showInView(view(), kToastDelay);
}

// ---- Close, links, phone change

void QVFirstRegistViewController::handleBarCloseEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::buriedPointEvent(std::string("register"), std::string("register002"));
    if (auto phone = firstRegistPhoneNumberInputCell_)
        phone->phoneNumberTextField->resignFirstResponder();
    if (bgImageView_) bgImageView_->setHidden(false);
    if (bgView_) bgView_->setHidden(false);
    // The login flow is presented as a whole (this screen is the root of its stack).
    std::shared_ptr<ViewController> flow = shared_from_this();
    while (auto parent = flow->parentViewController()) flow = parent;
    // By now flow is the outermost parent, so the whole stack is dismissed and not just this
    // screen. The animated background and a waiting deep link follow in the completion, once the
    // flow is gone; the lambda captures nothing, so it does not need this screen to be alive.
    flow->dismissViewControllerAnimated(true, [] {
        QVLoginBgAnimationMgr::sharedLoginBgMgr().dismissAction();
        QVAppRoutes::shared().handleDeepLinkWithParams();
    });
}

void QVFirstRegistViewController::handleServiceAgreementEvent() {
    // Base and path are joined as they stand, so the slash between them has to come from one of
    // the two.
    QVBaseUICommon::showWebViewControllerWithUrl(
        QVBaseLibCommon::baseH5URL() + KQVAgreementServicePath, navigationController());
}

void QVFirstRegistViewController::handlePrivacyPolicyEvent() {
    QVBaseUICommon::showWebViewControllerWithUrl(
        QVBaseLibCommon::baseH5URL() + KQVAgreementPrivacyPath, navigationController());
}

void QVFirstRegistViewController::handleJumpToChangePhoneNumberEvent() {
    // The change of number is built on this flow's picture code: it registers its screen.
    auto change = QVAppRoutes::makeScreen("QVChangePhoneNumberWithUnloginViewController");
    // The screen is made by name, without its class being included here; a null result leaves the
    // user on this screen.
    if (!change) return;
    if (auto nav = navigationController()) nav->pushViewController(change, true);
}
