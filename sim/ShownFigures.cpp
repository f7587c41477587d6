#include "sim/ShownFigures.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "sim/Sight.h"

namespace qvsim {
namespace {

using platform::ui::View;

std::string drawnTextOf(const View& view) {
    const auto texts = view.displayTexts();
    return texts.empty() ? std::string() : texts.front();
}

// The text of the view's sibling with that identifier ("" when there is none).
std::string siblingText(const View& view, const std::string& identifier) {
    auto parent = view.superview();
    if (!parent) return "";
    for (const auto& sibling : parent->subviews())
        if (sibling.get() != &view && sibling->accessibilityIdentifier() == identifier)
            return drawnTextOf(*sibling);
    return "";
}

bool hasSiblingText(const View& view, const std::string& text) {
    auto parent = view.superview();
    if (!parent) return false;
    for (const auto& sibling : parent->subviews())
        if (sibling.get() != &view && drawnTextOf(*sibling) == text) return true;
    return false;
}

// The root view of the page (the view controller) the view is drawn in.
const View* pageOf(const View* view) {
    for (auto at = view ? view->shared_from_this() : nullptr; at; at = at->superview())
        if (at->owningViewController()) return at.get();
    return nullptr;
}

// Whether a person looks at the view now: shown, on the screen, above the keyboard and
// taking no touch for another page (what takes a touch at its middle is of its own page).
bool lookedAt(Sight& sight, const std::shared_ptr<View>& view) {
    for (auto at = view; at; at = at->superview())
        if (!shown(*at)) return false;
    if (sight.visibleRect(*view).isEmpty() || sight.underKeyboard(*view)) return false;
    auto cover = sight.coveringView(view);
    if (cover && pageOf(cover.get()) != pageOf(view.get())) return false;
    // A bar of its own page may lie over it (a header scrolled up): the drawn frame tells.
    return sight.isSeen(sight.lookRect(*view), sight.surroundingRect(*view));
}

// Which figure of the books the view draws, if any, and how a report names it.
bool figureOf(const View& view, ShownFigure& out) {
    const std::string& id = view.accessibilityIdentifier();
    auto is = [&](const char* name, BooksFigure books) {
        out.view = std::string(name) + " (#" + id + ")";
        out.books = books;
        return true;
    };
    if (id == "homeTotalAssets") return is("the home's 总资产", BooksFigure::TotalAssets);
    if (id == "accountTotalAssetsLabel")
        return is("the account tab's 总资产", BooksFigure::TotalAssets);
    if (id == "totalAssetsAmountLabel") return is("总资产明细's total", BooksFigure::TotalAssets);
    if (id == "currentAssetsAmountLabel" &&
        siblingText(view, "currentAssetsTitleLabel") == "活期资产")
        return is("总资产明细's 活期资产 row", BooksFigure::Demand);
    if (id == "planAmountLabel") {
        const std::string name = siblingText(view, "planNameLabel");
        static const struct {
            const char* name;
            BooksFigure books;
        } kRows[] = {{"七天计划", BooksFigure::SevenDays},
                     {"加息计划", BooksFigure::AddRate},
                     {"梦想计划", BooksFigure::Dream},
                     {"工资计划", BooksFigure::Salary},
                     {"其他资产", BooksFigure::Others}};
        for (const auto& row : kRows)
            if (name == row.name) {
                out.view = "总资产明细's " + name + " row (#" + id + ")";
                out.books = row.books;
                return true;
            }
        return false;
    }
    if (id == "totalMoneyLabel" && hasSiblingText(view, "七天计划资产(元)"))
        return is("the seven-days plan page's 七天计划资产", BooksFigure::SevenDays);
    if (id == "totalMoneyLabel" && hasSiblingText(view, "加息计划资产(元)"))
        return is("the add-rate plan page's 加息计划资产", BooksFigure::AddRate);
    if (id == "canWithdrawAssetLabel")
        return is("the seven-days plan page's 今日可退出金额", BooksFigure::SevenDaysExitable);
    if (id == "sevenDaysExitMaxAmount")
        return is("the exit page's 今日最多可退出", BooksFigure::SevenDaysExitMax);
    if (id == "dreamAssetsAmountLabel")
        return is("the dream plans page's 梦想计划资产", BooksFigure::Dream);
    return false;
}

void collect(Sight& sight, const std::shared_ptr<View>& view, std::vector<ShownFigure>& out) {
    if (!shown(*view)) return;  // nothing inside a hidden view is drawn
    ShownFigure figure;
    if (figureOf(*view, figure) && lookedAt(sight, view)) {
        figure.text = drawnTextOf(*view);
        out.push_back(std::move(figure));
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view->subviews()))
        collect(sight, sub, out);
}

}  // namespace

std::vector<ShownFigure> shownFigures(const std::shared_ptr<platform::ui::Window>& window) {
    std::vector<ShownFigure> out;
    if (!window) return out;
    Sight sight(window);
    collect(sight, window, out);
    return out;
}

}  // namespace qvsim
