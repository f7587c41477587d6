#!/usr/bin/env python3
"""Writes the least screens the app shell routes to, until their own subsystems replace
them: each a QVBaseViewController subclass that shows its title, with the properties its
callers set. Run from the repository root; files that exist are left alone unless --force."""
import os
import sys

# (folder, library, [(class, title, [(type, property)])])
SCREENS = [
    ("QVHome", "qv_home", [
        ("QVHomeTotalAssetsViewController", "总资产", []),
        ("QVHomeDownloadProtocolViewController", "协议下载", [("std::string", "investId"), ("long", "protocolType")]),
        ("QVHomeTotalAssetsCurrentViewController", "活期资产", []),
    ]),
    ("QVTradeRecords", "qv_traderecords", [("QVTradeRecordsViewController", "交易记录", [])]),
    ("QVSetting", "qv_setting", [("QVAboutViewController", "关于我们", [])]),
    ("QVLogin", None, [("QVFirstRegistViewController", "登录/注册", [])]),
    ("QVGestureView", "qv_gestureview", [("GestureViewController", "手势密码", [])]),
    ("QVTouchID", "qv_touchid", [("QVTouchIDViewController", "指纹解锁", [])]),
    ("QVBindCards", None, [("QVBindCardViewController", "绑定银行卡", [("long", "bindBankcardType")])]),
    ("QVWithdrawals", None, [("QVWithdrawalsViewController", "提现", [])]),
    ("QVBuy", None, [("QVBuyViewController", "买入", [])]),
    ("QVCurrentBaby", "qv_currentbaby", [("QVCurrentBabyViewController", "活期宝", [])]),
    ("QVAddRate", "qv_addrate", [
        ("QVAddRateInfoViewController", "加息计划", [("std::shared_ptr<QVAddRateExperienceGoldListItem>", "experienceGoldListItem"), ("long", "fromWhichViewController")]),
        ("QVAddRateAssetsViewController", "加息计划资产", [("std::string", "addRateAssets")]),
    ]),
    ("QVSevenDaysPlan", "qv_sevendaysplan", [
        ("QVSevenDaysPlanAssetsViewController", "七天计划资产", []),
        ("QVSevenDaysPlanDetailViewController", "七天计划", []),
        ("QVSevenDaysPlanPurchaseInfoViewController", "加入七天计划", [("std::string", "amount"), ("std::string", "experienceGoldId")]),
    ]),
    ("QVDreamPlan", "qv_dreamplan", [
        ("QVDreamPlanDetailViewController", "梦想计划详情", [("std::string", "dreamPlanId"), ("long", "dreamPlanAssetsDetailListType")]),
        ("QVDreamPlanAssetsViewController", "梦想计划记录", [("std::string", "planAmount"), ("long", "selectedIndex")]),
        ("QVDreamPlanListViewController", "梦想计划", []),
        ("QVDreamPlanSettingViewController", "制定梦想", []),
    ]),
    ("QVSalaryPlan", "qv_salaryplan", [
        ("QVSalaryPlanSettingViewController", "工资计划设置", [("std::string", "planId"), ("long", "salaryPlanSettingType")]),
        ("QVSalaryPlanAlreadySettingViewController", "工资计划", [("std::string", "salaryPlanId"), ("std::string", "detailPlanId")]),
    ]),
    ("QVRentOrMortgagePlan", "qv_rentormortgageplan", [
        ("QVRentOrMortgagePlanSettingViewController", "房租房贷计划设置", [("long", "planSettingType"), ("std::string", "planId")]),
        ("QVRentOrMortgagePlanListViewController", "房租房贷计划", []),
    ]),
    ("QVCreditCardPayment", "qv_creditcardpayment", [
        ("QVCreditCardBindViewController", "添加信用卡", []),
        ("QVCreditCardListViewController", "信用卡", []),
    ]),
]

HEADER = """#pragma once
// {title_comment}
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature{props_comment}.
//
// Main thread only.
{includes}
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"
{forward}
class {cls} : public QVBaseViewController {{
  public:
    static constexpr const char* kTitle = "{title}";

    void viewDidLoad() override;
{accessors}
    std::shared_ptr<platform::ui::Label> titleLabel() const {{ return titleLabel_; }}

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
{fields}}};
"""

SOURCE = """#include "{folder}/Controller/{cls}.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

void {cls}::viewDidLoad() {{
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    titleLabel_ = platform::ui::View::make<platform::ui::Label>(
        platform::ui::Rect{{0, top, bounds.size.width, bounds.size.height - top}});
    titleLabel_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    view()->addSubview(titleLabel_);
}}
"""


def setter(name):
    return "set" + name[0].upper() + name[1:]


def main():
    force = "--force" in sys.argv
    for folder, lib, screens in SCREENS:
        base = os.path.join("app", folder)
        os.makedirs(os.path.join(base, "Controller"), exist_ok=True)
        cm = os.path.join(base, "CMakeLists.txt")
        if lib and not os.path.exists(cm):
            with open(cm, "w") as f:
                f.write("qv_app_library(%s PUBLIC_LIBS qv_baseui)\n" % lib)
        for cls, title, props in screens:
            h = os.path.join(base, "Controller", cls + ".h")
            c = os.path.join(base, "Controller", cls + ".cpp")
            if os.path.exists(h) and not force:
                continue
            includes, forward = "", ""
            if any("std::string" in t for t, _ in props):
                includes += "#include <string>\n"
            includes = "\n#include <memory>\n" + includes
            if any("QVAddRateExperienceGoldListItem" in t for t, _ in props):
                includes += '\n#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"'
            accessors, fields = "", ""
            for t, n in props:
                init = " = 0" if t == "long" else ""
                if t == "long":
                    accessors += "    long %s() const { return %s_; }\n    void %s(long v) { %s_ = v; }\n" % (n, n, setter(n), n)
                else:
                    accessors += "    const %s& %s() const { return %s_; }\n    void %s(%s v) { %s_ = std::move(v); }\n" % (t, n, n, setter(n), t, n)
                fields += "    %s %s_%s;\n" % (t, n, init)
            props_comment = ""
            if props:
                props_comment = ".\n// It keeps what its callers set: " + ", ".join(n for _, n in props)
                if len(props_comment.split("\n")[-1]) > 100:
                    props_comment = props_comment.replace(": ", ":\n//   ", 1)
            with open(h, "w") as f:
                f.write(HEADER.format(title_comment=cls, props_comment=props_comment,
                                      includes=includes, forward=forward, cls=cls, title=title,
                                      accessors=accessors, fields=fields))
            with open(c, "w") as f:
                f.write(SOURCE.format(folder=folder, cls=cls))


if __name__ == "__main__":
    main()
