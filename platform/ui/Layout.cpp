// The constraint engine: an incremental simplex solver in the manner of Cassowary, with
// priorities as lexicographic (symbolic) weights, and its use by View::layoutIfNeeded.
//
// A solve covers a subtree: the root is the view layoutIfNeeded was called on, raised to
// the nearest ancestor that is not itself placed by constraints. Every view below the root
// with translatesAutoresizingMaskIntoConstraints() == false gets four variables (x, y,
// width, height in the root's bounds coordinates); other views are constants. Weak "stay"
// constraints keep a view where it is on any axis the constraints leave open.
//
// Each constraint is evaluated in the coordinate space of its items' nearest common
// ancestor (so "centerX == 0.5 * superview.centerX" means a quarter of the superview's
// width, as on the phone). Edges of a scroll view related to its descendants mean the
// scroll view's content area; the content size follows when those edges pin it.
//
// Solutions are reused while nothing they depend on changes: geometry, the tree,
// constraints and intrinsic sizes all bump a generation counter. A change elsewhere in the
// window bumps it too, so a solve splits the tree into groups no constraint joins, and each
// group keeps the inputs its last solve left behind (every frame, constraint, priority and
// intrinsic size the solver reads): when they are all still the same, its frames already are
// that problem's solution and the group is skipped.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

struct LayoutEngineAccess {
    static void setBroken(LayoutConstraint& c, bool broken, const char* why) {
        c.broken_ = broken;
        if (broken && !c.reported_) {
            c.reported_ = true;
            std::fprintf(stderr,
                         "Unable to simultaneously satisfy constraints%s.\n"
                         "Will attempt to recover by breaking constraint\n<%s>\n",
                         why, c.description().c_str());
        }
    }
};

namespace {

// ---------------------------------------------------------------- Simplex tableau

constexpr double kEps = 1e-8;
bool nearZero(double v) { return std::abs(v) < kEps; }

enum class SymType : std::uint8_t { Invalid, External, Slack, Error, Dummy };

struct Cell {
    int first;      // symbol
    double second;  // coefficient
};

// A row's cells. Most rows hold a few, so those live inside the row: a solve builds and
// drops thousands of rows and expressions, and each would otherwise cost an allocation.
class Cells {
  public:
    Cells() = default;
    Cells(const Cells& other) { assign(other); }
    Cells(Cells&& other) noexcept { take(other); }
    Cells& operator=(const Cells& other) {
        if (this != &other) {
            size_ = 0;
            assign(other);
        }
        return *this;
    }
    Cells& operator=(Cells&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~Cells() { release(); }

    Cell* begin() { return data_; }
    Cell* end() { return data_ + size_; }
    const Cell* begin() const { return data_; }
    const Cell* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        Cell* grown = new Cell[n];
        std::copy(data_, data_ + size_, grown);
        const std::size_t size = size_;
        release();
        data_ = grown;
        capacity_ = n;
        size_ = size;
    }
    void push_back(const Cell& c) {
        if (size_ == capacity_) reserve(capacity_ * 2);
        data_[size_++] = c;
    }
    Cell* insert(Cell* at, const Cell& c) {
        const std::size_t i = std::size_t(at - data_);
        if (size_ == capacity_) reserve(capacity_ * 2);
        std::copy_backward(data_ + i, data_ + size_, data_ + size_ + 1);
        data_[i] = c;
        ++size_;
        return data_ + i;
    }
    Cell* erase(Cell* at) {
        std::copy(at + 1, data_ + size_, at);
        --size_;
        return at;
    }

  private:
    static constexpr std::size_t kInline = 6;

    bool isInline() const { return data_ == inline_; }
    void release() {
        if (!isInline()) delete[] data_;
        data_ = inline_;
        capacity_ = kInline;
        size_ = 0;
    }
    void assign(const Cells& other) {
        reserve(other.size_);
        std::copy(other.data_, other.data_ + other.size_, data_);
        size_ = other.size_;
    }
    void take(Cells& other) {
        if (other.isInline()) {
            std::copy(other.data_, other.data_ + other.size_, inline_);
            data_ = inline_;
            capacity_ = kInline;
        } else {
            data_ = other.data_;
            capacity_ = other.capacity_;
            other.data_ = other.inline_;
            other.capacity_ = kInline;
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    Cell inline_[kInline];
    Cell* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kInline;
};

// constant + sum(coefficient * symbol), cells sorted by symbol id.
struct Row {
    double constant = 0;
    Cells cells;

    double coefficientFor(int s) const {
        auto it = std::lower_bound(cells.begin(), cells.end(), s,
                                   [](const Cell& c, int id) { return c.first < id; });
        return it != cells.end() && it->first == s ? it->second : 0.0;
    }
    void insert(int s, double c) {
        auto it = std::lower_bound(cells.begin(), cells.end(), s,
                                   [](const Cell& cell, int id) { return cell.first < id; });
        if (it != cells.end() && it->first == s) {
            it->second += c;
            if (nearZero(it->second)) cells.erase(it);
        } else if (!nearZero(c)) {
            cells.insert(it, {s, c});
        }
    }
    void insert(const Row& other, double k) {
        constant += other.constant * k;
        if (other.cells.size() <= 2) {
            for (auto& [s, c] : other.cells) insert(s, c * k);
            return;
        }
        Cells merged;
        merged.reserve(cells.size() + other.cells.size());
        auto a = cells.begin();
        auto b = other.cells.begin();
        while (a != cells.end() || b != other.cells.end()) {
            if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
                merged.push_back(*a++);
            } else if (a == cells.end() || b->first < a->first) {
                double v = b->second * k;
                if (!nearZero(v)) merged.push_back({b->first, v});
                ++b;
            } else {
                double v = a->second + b->second * k;
                if (!nearZero(v)) merged.push_back({a->first, v});
                ++a, ++b;
            }
        }
        cells = std::move(merged);
    }
    double remove(int s) {
        auto it = std::lower_bound(cells.begin(), cells.end(), s,
                                   [](const Cell& c, int id) { return c.first < id; });
        if (it == cells.end() || it->first != s) return 0.0;
        double c = it->second;
        cells.erase(it);
        return c;
    }
    void reverseSign() {
        constant = -constant;
        for (auto& c : cells) c.second = -c.second;
    }
    // Solves "0 = this" for s.
    void solveFor(int s) {
        double k = -1.0 / remove(s);
        constant *= k;
        for (auto& c : cells) c.second *= k;
    }
    // Solves "lhs = this" for rhs.
    void solveFor(int lhs, int rhs) {
        insert(lhs, -1.0);
        solveFor(rhs);
    }
    void substitute(int s, const Row& row) {
        double c = remove(s);
        if (c != 0.0) insert(row, c);
    }
};

// An objective whose coefficients are vectors compared lexicographically: index 0 is the
// strongest optional priority. Cells are kept by symbol id, `levels` values each; the cells
// that are negative are also kept in id order, so a pivot finds its entering symbol without
// reading every cell.
struct Objective {
    using Vec = std::vector<double>;
    std::size_t levels;
    Vec constant;

    explicit Objective(std::size_t n) : levels(n), constant(n, 0.0) {}
    static bool isNegative(const double* v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (v[i] < -kEps) return true;
            if (v[i] > kEps) return false;
        }
        return false;
    }
    static bool isZero(const double* v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!nearZero(v[i])) return false;
        }
        return true;
    }
    bool has(int s) const { return std::size_t(s) < present_.size() && present_[std::size_t(s)]; }
    // The present cells with a negative coefficient, in id order.
    const std::vector<int>& negativeCells() const { return negative_; }

    void insert(int s, const double* w, double k) {
        double* c = cell(s);
        for (std::size_t i = 0; i < levels; ++i) c[i] += w[i] * k;
        changed(s);
    }
    void insert(int s, const Vec& w, double k) { insert(s, w.data(), k); }
    void erase(int s) {
        if (!has(s)) return;
        std::fill_n(cell(s), levels, 0.0);
        changed(s);
    }
    void substitute(int s, const Row& row) {
        if (!has(s)) return;
        const double* c = cell(s);
        scratch_.assign(c, c + levels);
        erase(s);
        for (std::size_t i = 0; i < levels; ++i) constant[i] += scratch_[i] * row.constant;
        for (auto& [sym, a] : row.cells) insert(sym, scratch_.data(), a);
    }

  private:
    double* cell(int s) {
        const auto i = std::size_t(s);
        if (present_.size() <= i) {
            present_.resize(i + 1, 0);
            values_.resize((i + 1) * levels, 0.0);
        }
        return &values_[i * levels];
    }
    // A cell that became zero is dropped (its values exactly zero again).
    void changed(int s) {
        double* c = cell(s);
        const bool zero = isZero(c, levels);
        if (zero) std::fill_n(c, levels, 0.0);
        present_[std::size_t(s)] = zero ? 0 : 1;
        const bool negative = !zero && isNegative(c, levels);
        auto it = std::lower_bound(negative_.begin(), negative_.end(), s);
        const bool listed = it != negative_.end() && *it == s;
        if (negative && !listed) {
            negative_.insert(it, s);
        } else if (!negative && listed) {
            negative_.erase(it);
        }
    }

    std::vector<double> values_;
    std::vector<char> present_;
    std::vector<int> negative_;
    Vec scratch_;
};

// The tableau keeps, per symbol, the rows it may appear in (a superset, pruned as it is
// read), so substitutions and pivots touch only the rows concerned.
class Tableau {
  public:
    explicit Tableau(std::size_t levels) : levels_(levels), objective_(levels) {}

    int newVariable() { return newSymbol(SymType::External); }
    // Room for about this many symbols, so the rows are not moved as the tableau grows.
    void reserve(std::size_t symbols) {
        types_.reserve(symbols);
        basic_.reserve(symbols);
        rows_.reserve(symbols);
        columns_.reserve(symbols);
    }

    // Adds "expr REL 0". level < 0: required. Returns false when a required constraint
    // cannot be satisfied together with those added before; it is then left out.
    bool add(const Row& expr, LayoutRelation rel, int level) {
        Row row;
        row.constant = expr.constant;
        for (auto& [v, c] : expr.cells) {
            if (basic_[std::size_t(v)]) {
                row.insert(rows_[std::size_t(v)], c);
            } else {
                row.insert(v, c);
            }
        }
        int marker = -1, other = -1;
        Objective::Vec weight(levels_, 0.0);
        if (level >= 0) weight[std::size_t(level)] = 1.0;
        if (rel != LayoutRelation::Equal) {
            // expr <= 0  ->  expr + slack = 0 ;  expr >= 0  ->  expr - slack = 0
            double k = rel == LayoutRelation::LessThanOrEqual ? 1.0 : -1.0;
            marker = newSymbol(SymType::Slack);
            row.insert(marker, k);
            if (level >= 0) {
                other = newSymbol(SymType::Error);
                row.insert(other, -k);
                objective_.insert(other, weight, 1.0);
            }
        } else if (level >= 0) {
            marker = newSymbol(SymType::Error);
            other = newSymbol(SymType::Error);
            row.insert(marker, -1.0);
            row.insert(other, 1.0);
            objective_.insert(marker, weight, 1.0);
            objective_.insert(other, weight, 1.0);
        } else {
            marker = newSymbol(SymType::Dummy);
            row.insert(marker, 1.0);
        }
        if (row.constant < 0.0) row.reverseSign();

        int subject = chooseSubject(row, marker, other);
        if (subject < 0 && allDummies(row)) {
            if (!nearZero(row.constant)) return false;
            subject = marker;
        }
        if (subject < 0) {
            if (!addWithArtificialVariable(row)) return false;
        } else {
            row.solveFor(subject);
            substitute(subject, row);
            setRow(subject, std::move(row));
        }
        optimize(objective_);
        return true;
    }

    double value(int v) const {
        return basic_[std::size_t(v)] ? rows_[std::size_t(v)].constant : 0.0;
    }

    // Whether required constraints alone fix the variable (nothing could move it).
    bool isFixed(int v) const {
        if (!basic_[std::size_t(v)]) return false;
        for (auto& [s, c] : rows_[std::size_t(v)].cells) {
            if (type(s) != SymType::Dummy) return false;
        }
        return true;
    }

  private:
    int newSymbol(SymType t) {
        types_.push_back(t);
        basic_.push_back(0);
        rows_.emplace_back();
        columns_.emplace_back();
        return int(types_.size()) - 1;
    }
    SymType type(int s) const { return types_[std::size_t(s)]; }

    void setRow(int s, Row&& row) {
        for (auto& [t, c] : row.cells) columns_[std::size_t(t)].push_back(s);
        rows_[std::size_t(s)] = std::move(row);
        basic_[std::size_t(s)] = 1;
    }
    Row takeRow(int s) {
        basic_[std::size_t(s)] = 0;
        return std::move(rows_[std::size_t(s)]);
    }
    // The basic symbols whose rows contain s, in id order (prunes the column list).
    std::vector<int>& rowsWith(int s) {
        auto& col = columns_[std::size_t(s)];
        std::sort(col.begin(), col.end());
        col.erase(std::unique(col.begin(), col.end()), col.end());
        col.erase(std::remove_if(col.begin(), col.end(),
                                 [&](int b) {
                                     return !basic_[std::size_t(b)] ||
                                            rows_[std::size_t(b)].coefficientFor(s) == 0.0;
                                 }),
                  col.end());
        return col;
    }

    int chooseSubject(const Row& row, int marker, int other) const {
        for (auto& [s, c] : row.cells) {
            if (type(s) == SymType::External) return s;
        }
        for (int s : {marker, other}) {
            if (s >= 0 && (type(s) == SymType::Slack || type(s) == SymType::Error) &&
                row.coefficientFor(s) < 0.0) {
                return s;
            }
        }
        return -1;
    }
    bool allDummies(const Row& row) const {
        for (auto& [s, c] : row.cells) {
            if (type(s) != SymType::Dummy) return false;
        }
        return true;
    }

    // s becomes basic with the given row: replace it everywhere.
    void substitute(int s, const Row& row) {
        std::vector<int> holders = std::move(rowsWith(s));
        columns_[std::size_t(s)].clear();
        for (int b : holders) {
            Row& r = rows_[std::size_t(b)];
            double c = r.remove(s);
            if (c == 0.0) continue;
            r.insert(row, c);
            for (auto& [t, x] : row.cells) columns_[std::size_t(t)].push_back(b);
        }
        objective_.substitute(s, row);
        if (artificial_) artificial_->substitute(s, row);
    }

    void optimize(Objective& objective) {
        for (int guard = 0; guard < 100000; ++guard) {
            int entering = -1;
            for (int s : objective.negativeCells()) {
                if (type(s) != SymType::Dummy) {
                    entering = s;
                    break;
                }
            }
            if (entering < 0) return;
            int leaving = -1;
            double ratio = 1e300;
            for (int b : rowsWith(entering)) {
                if (type(b) == SymType::External) continue;
                const Row& r = rows_[std::size_t(b)];
                double c = r.coefficientFor(entering);
                if (c < -kEps) {
                    double q = -r.constant / c;
                    if (q < ratio) {
                        ratio = q;
                        leaving = b;
                    }
                }
            }
            if (leaving < 0) return;  // unbounded: cannot happen with positive weights
            Row row = takeRow(leaving);
            row.solveFor(leaving, entering);
            substitute(entering, row);
            setRow(entering, std::move(row));
        }
    }

    bool addWithArtificialVariable(const Row& row) {
        int art = newSymbol(SymType::Slack);
        setRow(art, Row(row));
        artificial_ = std::make_unique<Objective>(1);
        artificial_->constant[0] = row.constant;
        for (auto& [s, c] : row.cells) artificial_->insert(s, &c, 1.0);
        optimize(*artificial_);
        bool success = nearZero(artificial_->constant[0]);
        artificial_.reset();
        if (basic_[std::size_t(art)]) {
            Row r = takeRow(art);
            if (r.cells.empty()) return success;
            int entering = -1;
            for (auto& [s, c] : r.cells) {
                if (type(s) == SymType::Slack || type(s) == SymType::Error) {
                    entering = s;
                    break;
                }
            }
            if (entering < 0) return false;
            r.solveFor(art, entering);
            substitute(entering, r);
            setRow(entering, std::move(r));
        }
        for (int b : std::vector<int>(rowsWith(art))) rows_[std::size_t(b)].remove(art);
        columns_[std::size_t(art)].clear();
        objective_.erase(art);
        return success;
    }

    std::size_t levels_;
    std::vector<SymType> types_;
    std::vector<char> basic_;
    std::vector<Row> rows_;                  // by symbol; meaningful where basic_
    std::vector<std::vector<int>> columns_;  // symbol -> basic symbols whose rows may hold it
    Objective objective_;
    std::unique_ptr<Objective> artificial_;
};

// ---------------------------------------------------------------- Views as variables

using Expr = Row;  // constant + sum(coefficient * variable)

Expr constantExpr(double c) {
    Expr e;
    e.constant = c;
    return e;
}
Expr varExpr(int v) {
    Expr e;
    e.cells.push_back({v, 1.0});
    return e;
}
Expr sum(Expr a, const Expr& b, double k = 1.0) {
    a.insert(b, k);
    return a;
}

struct ExprRect {
    Expr x, y, w, h;
};

std::uint64_t g_generation = 1;
std::uint64_t g_solvedGeneration = 0;
std::weak_ptr<View> g_solvedRoot;
bool g_solving = false;

// What a group's last solve left behind (see the top of the file).
struct SolvedInputs {
    std::weak_ptr<View> first;  // the group's first view, which keys it
    std::vector<std::uint64_t> inputs;
};
constexpr std::size_t kSolvedInputsLimit = 256;
std::unordered_map<const View*, SolvedInputs> g_solvedInputs;
std::size_t g_viewsPlacedBySolving = 0;
std::size_t g_viewsReadBySolving = 0;

constexpr double kMargin = 8;  // default layout margins

bool isDimension(LayoutAttribute a) {
    return a == LayoutAttribute::Width || a == LayoutAttribute::Height;
}

bool isVertical(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::Top:
        case LayoutAttribute::Bottom:
        case LayoutAttribute::Height:
        case LayoutAttribute::CenterY:
        case LayoutAttribute::LastBaseline:
        case LayoutAttribute::FirstBaseline:
        case LayoutAttribute::TopMargin:
        case LayoutAttribute::BottomMargin:
        case LayoutAttribute::CenterYWithinMargins:
            return true;
        default:
            return false;
    }
}

class TreeSolve {
  public:
    explicit TreeSolve(View& root) : root_(root) {}

    void run() {
        collect();
        if (constraints_.empty() && order_.empty()) return;
        if (constraints_.empty()) {
            bool anyIntrinsic = false;
            for (View* v : order_) {
                Size s = v->intrinsicContentSize();
                anyIntrinsic = anyIntrinsic || s.width >= 0 || s.height >= 0;
            }
            if (!anyIntrinsic) return;
        }
        buildLevels();
        // Views no constraint ties together are separate problems (two cells of a table, the
        // pages of a stack): each is solved, or found unchanged, on its own.
        auto groups = independentGroups();
        auto allViews = std::move(order_);
        auto allConstraints = std::move(constraints_);
        for (auto& g : groups) {
            order_ = std::move(g.views);
            constraints_ = std::move(g.constraints);
            content_.clear();
            contentStays_.clear();
            solveUnlessUnchanged();
        }
        order_ = std::move(allViews);
        constraints_ = std::move(allConstraints);
    }

  private:
    struct Group {
        std::vector<View*> views;
        std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    };

    // Views joined by a constraint, or by a placed ancestor (a stay holds a view where it
    // stands in the root, so it moves with nothing else), share a group. Constraints between
    // fixed frames alone form the last group.
    std::vector<Group> independentGroups() const {
        std::unordered_map<const View*, int> index;
        std::vector<int> parent;
        for (View* v : order_) {
            index.emplace(v, int(parent.size()));
            parent.push_back(int(parent.size()));
        }
        auto find = [&](int i) {
            while (parent[std::size_t(i)] != i) {
                parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
                i = parent[std::size_t(i)];
            }
            return i;
        };
        auto unite = [&](int a, int b) {
            if (a < 0 || b < 0) return;
            a = find(a), b = find(b);
            if (a != b) parent[std::size_t(std::max(a, b))] = std::min(a, b);
        };
        // The nearest placed view at or above v inside the tree.
        auto anchor = [&](const View* v) {
            for (; v && v != &root_; v = v->superviewPointer()) {
                if (auto it = index.find(v); it != index.end()) return it->second;
            }
            return -1;
        };
        for (View* v : order_) unite(index.at(v), anchor(v->superviewPointer()));
        std::unordered_map<const View*, int> content;
        std::vector<int> first(constraints_.size(), -1);
        for (std::size_t i = 0; i < constraints_.size(); ++i) {
            auto& c = *constraints_[i];
            auto f = c.firstItem();
            auto s = c.secondItem();
            int at = -1;
            for (const auto& item : {f, s}) {
                if (!item || !inSubtree(item.get())) continue;
                int n = anchor(item.get());
                if (at < 0) at = n;
                unite(at, n);
                if (n >= 0) at = find(n);
            }
            // Edges read as a scroll view's content area share its content size.
            for (const auto& [outer, inner] : {std::pair{f, s}, std::pair{s, f}}) {
                if (!outer || !inner || outer == inner ||
                    !dynamic_cast<const ScrollView*>(outer.get()) ||
                    !inner->isDescendantOfView(outer.get()))
                    continue;
                auto [it, made] = content.emplace(outer.get(), int(parent.size()));
                if (made) parent.push_back(int(parent.size()));
                if (at < 0) at = it->second;
                unite(at, it->second);
                at = find(at);
            }
            first[i] = at;
        }
        std::vector<Group> groups;
        std::unordered_map<int, std::size_t> groupOf;
        auto groupFor = [&](int node) -> Group& {
            auto [it, made] = groupOf.emplace(find(node), groups.size());
            if (made) groups.emplace_back();
            return groups[it->second];
        };
        for (View* v : order_) groupFor(index.at(v)).views.push_back(v);
        Group fixed;
        for (std::size_t i = 0; i < constraints_.size(); ++i) {
            if (first[i] < 0)
                fixed.constraints.push_back(constraints_[i]);
            else
                groupFor(first[i]).constraints.push_back(constraints_[i]);
        }
        if (!fixed.constraints.empty()) groups.push_back(std::move(fixed));
        return groups;
    }

    // Solves the group in order_/constraints_, unless its inputs are those its last solve
    // left behind.
    void solveUnlessUnchanged() {
        if (order_.empty()) {
            solve();  // constraints between fixed frames: only their conflicts to tell
            return;
        }
        std::vector<std::uint64_t> before, after;
        std::vector<bool> written;
        readInputs(before, &written);
        const View* key = order_.front();
        auto memo = g_solvedInputs.find(key);
        if (memo != g_solvedInputs.end() && memo->second.first.lock().get() == key &&
            memo->second.inputs == before)
            return;
        solve();
        // Kept only when the solve moved nothing but the views it places (an autoresized
        // child that followed would make the next solve read other inputs).
        readInputs(after, nullptr);
        bool fixedPoint = after.size() == before.size();
        for (std::size_t i = 0; fixedPoint && i < after.size(); ++i)
            fixedPoint = written[i] || after[i] == before[i];
        if (!fixedPoint) {
            if (memo != g_solvedInputs.end()) g_solvedInputs.erase(memo);
            return;
        }
        if (g_solvedInputs.size() >= kSolvedInputsLimit) g_solvedInputs.clear();
        g_solvedInputs[key] = SolvedInputs{order_.front()->weak_from_this(), std::move(after)};
    }

    void solve() {
        g_viewsPlacedBySolving += order_.size();
        Tableau t(levels_.size() + 1);
        // Four variables a view, up to two symbols a constraint, its stays and sizes.
        t.reserve(12 * order_.size() + 2 * constraints_.size());
        tableau_ = &t;
        for (View* v : order_) {
            vars_[v] = Vars{t.newVariable(), t.newVariable(), t.newVariable(), t.newVariable()};
        }
        // Constraints on fewer views first (sizes before chains), so the tableau rows
        // stay short; among conflicting required constraints the later one still breaks.
        auto sorted = constraints_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return itemCount(*a) < itemCount(*b);
        });
        for (auto& c : sorted) addConstraint(*c);
        addIntrinsicSizes();
        addStays();
        writeFrames();
        tableau_ = nullptr;
    }

    // Everything the solver reads; `written` marks what writeFrames may set. A view counts
    // when the solver places it, a constraint names it, or it holds such a view (its frame
    // shifts their coordinates); the rest of the tree (a picture sliding in a banner) does
    // not change the solution.
    void readInputs(std::vector<std::uint64_t>& out, std::vector<bool>* written) const {
        auto put = [&](double v, bool solved = false) {
            out.push_back(std::bit_cast<std::uint64_t>(v));
            if (written) written->push_back(solved);
        };
        auto putWord = [&](std::uint64_t v) {
            out.push_back(v);
            if (written) written->push_back(false);
        };
        auto putPointer = [&](const void* p) {
            putWord(std::uint64_t(reinterpret_cast<std::uintptr_t>(p)));
        };
        // The views the solver reads directly; the frames of the views between them and their
        // lowest common ancestor place them relative to each other. Where that ancestor sits
        // in the root moves the whole solution alike, so a solve from the cell and one from
        // its content view read the same inputs.
        std::vector<const View*> direct(order_.begin(), order_.end());
        bool rootMatters = false;
        putWord(constraints_.size());
        for (auto& c : constraints_) {
            auto f = c->firstItem();
            auto s = c->secondItem();
            putPointer(c.get());
            putPointer(f.get());
            putPointer(s.get());
            putWord(std::uint64_t(c->firstAttribute()) << 32 |
                    std::uint64_t(c->secondAttribute()) << 8 | std::uint64_t(c->relation()));
            put(c->multiplier());
            put(c->constant());
            put(c->priority());
            for (const auto& [item, attribute] :
                 {std::pair{f, c->firstAttribute()}, std::pair{s, c->secondAttribute()}}) {
                if (!item) continue;
                if (inSubtree(item.get())) {
                    direct.push_back(item.get());
                } else {
                    rootMatters = true;
                    // A view outside the tree is a constant where it stands.
                    Point p = item->convertPointToView(Point{0, 0}, &root_);
                    put(p.x), put(p.y), put(item->bounds().width()), put(item->bounds().height());
                }
                // A baseline reads the label's font metrics.
                const bool baseline = attribute == LayoutAttribute::FirstBaseline ||
                                      attribute == LayoutAttribute::LastBaseline;
                if (auto* label = baseline ? dynamic_cast<const Label*>(item.get()) : nullptr) {
                    const Font font = label->font();
                    putWord(std::hash<std::string>()(font.family));
                    put(font.pointSize);
                    putWord(std::uint64_t(font.weight));
                }
            }
        }
        const View* top = &root_;
        if (!direct.empty()) {
            std::unordered_map<const View*, std::size_t> chain;
            std::vector<const View*> up;
            for (const View* v = direct.front(); v;
                 v = v == &root_ ? nullptr : v->superviewPointer()) {
                chain.emplace(v, up.size());
                up.push_back(v);
            }
            std::size_t highest = 0;
            for (const View* d : direct) {
                for (const View* v = d; v; v = v == &root_ ? nullptr : v->superviewPointer()) {
                    if (auto it = chain.find(v); it != chain.end()) {
                        highest = std::max(highest, it->second);
                        break;
                    }
                }
            }
            top = up[highest];
        }
        std::unordered_set<const View*> relevant{top};
        for (const View* d : direct) {
            for (const View* v = d; v && v != top && relevant.insert(v).second;)
                v = v->superviewPointer();
        }
        if (top->transform() != AffineTransform::identity()) rootMatters = true;
        putPointer(rootMatters ? &root_ : nullptr);
        putWord(order_.size());
        // In tree order; a group reads its own views, not the whole tree (a table's cells
        // are a group each).
        std::vector<std::size_t> positions;
        positions.reserve(relevant.size());
        for (const View* v : relevant)
            if (auto it = preorderIndex_.find(v); it != preorderIndex_.end())
                positions.push_back(it->second);
        std::sort(positions.begin(), positions.end());
        for (std::size_t position : positions) {
            const View* v = preorder_[position];
            ++g_viewsReadBySolving;
            const bool placed = vars_.count(v) != 0;
            putPointer(v);
            putPointer(v == top ? nullptr : v->superviewPointer());
            Rect b = v->bounds();
            Point c = v == top ? Point{0, 0} : v->center();
            AffineTransform t = v->transform();
            put(c.x, placed), put(c.y, placed), put(b.x()), put(b.y()), put(b.width(), placed),
                put(b.height(), placed);
            put(t.a), put(t.b), put(t.c), put(t.d), put(t.tx), put(t.ty);
            if (auto* sv = dynamic_cast<const ScrollView*>(v))
                put(sv->contentSize().width, true), put(sv->contentSize().height, true);
            if (placed) {
                for (auto axis :
                     {LayoutConstraintAxis::Horizontal, LayoutConstraintAxis::Vertical}) {
                    put(v->contentHuggingPriorityForAxis(axis));
                    put(v->contentCompressionResistancePriorityForAxis(axis));
                }
                Size s = v->intrinsicContentSize();
                put(s.width), put(s.height);
            }
        }
    }

  private:
    struct Vars {
        int x, y, w, h;
    };
    struct ContentVars {
        int w = -1, h = -1;
    };

    static int itemCount(const LayoutConstraint& c) {
        auto f = c.firstItem();
        auto s = c.secondItem();
        return (f ? 1 : 0) + (s && s != f ? 1 : 0);
    }

    // The tree does not change during a solve: its views are looked up, not walked up to.
    bool inSubtree(const View* v) const { return v && preorderIndex_.count(v) != 0; }
    bool isVariable(const View* v) const { return vars_.count(v) != 0; }

    void collect() {
        std::vector<View*> stack{&root_};
        while (!stack.empty()) {
            View* v = stack.back();
            stack.pop_back();
            preorderIndex_.emplace(v, preorder_.size());
            preorder_.push_back(v);
            if (v != &root_ && !v->translatesAutoresizingMaskIntoConstraints()) order_.push_back(v);
            for (auto& c : v->constraints()) constraints_.push_back(c);
            auto& subs = v->subviews();
            for (auto it = subs.rbegin(); it != subs.rend(); ++it) stack.push_back(it->get());
        }
        // Constraints installed above the root that reach into it.
        std::vector<std::shared_ptr<LayoutConstraint>> above;
        for (auto a = root_.superview(); a; a = a->superview()) {
            for (auto& c : a->constraints()) {
                auto f = c->firstItem();
                auto s = c->secondItem();
                if (inSubtree(f.get()) || inSubtree(s.get())) above.push_back(c);
            }
        }
        // Ancestors' constraints first, outermost first, as installed order.
        std::reverse(above.begin(), above.end());
        constraints_.insert(constraints_.begin(), above.begin(), above.end());
        // Variables exist only for views placed by constraints; mark them now so
        // expressions can tell.
        for (View* v : order_) vars_.emplace(v, Vars{-1, -1, -1, -1});
    }

    void buildLevels() {
        std::vector<float> ps;
        for (auto& c : constraints_) {
            if (c->priority() < LayoutPriorityRequired) ps.push_back(c->priority());
        }
        for (View* v : order_) {
            for (auto axis : {LayoutConstraintAxis::Horizontal, LayoutConstraintAxis::Vertical}) {
                ps.push_back(v->contentHuggingPriorityForAxis(axis));
                ps.push_back(v->contentCompressionResistancePriorityForAxis(axis));
            }
        }
        std::sort(ps.begin(), ps.end(), std::greater<float>());
        ps.erase(std::unique(ps.begin(), ps.end()), ps.end());
        for (float p : ps) {
            if (p < LayoutPriorityRequired) levels_.push_back(p);
        }
    }

    int levelFor(float priority) const {
        if (priority >= LayoutPriorityRequired) return -1;
        auto it = std::find(levels_.begin(), levels_.end(), priority);
        return int(it - levels_.begin());
    }
    int stayLevel() const { return int(levels_.size()); }

    // Where (0, 0) of v's bounds coordinates lies in the root's bounds coordinates.
    std::pair<Expr, Expr> origin(View* v) {
        if (v == &root_) return {constantExpr(0), constantExpr(0)};
        auto it = vars_.find(v);
        Rect b = v->bounds();
        if (it != vars_.end()) {
            return {sum(varExpr(it->second.x), constantExpr(-b.x())),
                    sum(varExpr(it->second.y), constantExpr(-b.y()))};
        }
        auto parent = v->superview();
        if (inSubtree(v) && parent) {
            auto [px, py] = origin(parent.get());
            Rect f = frameOf(*v);
            return {sum(px, constantExpr(f.x() - b.x())), sum(py, constantExpr(f.y() - b.y()))};
        }
        Point p = v->convertPointToView(Point{0, 0}, &root_);
        return {constantExpr(p.x), constantExpr(p.y)};
    }

    // The untransformed frame (centre and bounds size), as constraints see it.
    static Rect frameOf(const View& v) {
        Size s = v.bounds().size;
        Point c = v.center();
        return Rect{c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
    }

    ExprRect rectOf(View* v) {
        auto it = vars_.find(v);
        if (it != vars_.end()) {
            return {varExpr(it->second.x), varExpr(it->second.y), varExpr(it->second.w),
                    varExpr(it->second.h)};
        }
        if (v == &root_) {
            Rect b = v->bounds();
            return {constantExpr(b.x()), constantExpr(b.y()), constantExpr(b.width()),
                    constantExpr(b.height())};
        }
        auto parent = v->superview();
        if (inSubtree(v) && parent) {
            auto [px, py] = origin(parent.get());
            Rect f = frameOf(*v);
            return {sum(px, constantExpr(f.x())), sum(py, constantExpr(f.y())),
                    constantExpr(f.width()), constantExpr(f.height())};
        }
        Rect f = frameOf(*v);
        Point p = parent ? parent->convertPointToView(f.origin, &root_)
                         : v->convertPointToView(v->bounds().origin, &root_);
        return {constantExpr(p.x), constantExpr(p.y), constantExpr(f.width()),
                constantExpr(f.height())};
    }

    // The content area of a scroll view, for constraints with its descendants.
    ExprRect contentRectOf(ScrollView* sv) {
        auto [ox, oy] = origin(sv);
        auto& cv = content_[sv];
        if (cv.w < 0)
            cv.w = tableau_->newVariable(),
            contentStays_.push_back({cv.w, sv->contentSize().width});
        if (cv.h < 0)
            cv.h = tableau_->newVariable(),
            contentStays_.push_back({cv.h, sv->contentSize().height});
        return {ox, oy, varExpr(cv.w), varExpr(cv.h)};
    }

    Expr attributeExpr(View* v, LayoutAttribute a, bool contentArea) {
        ExprRect r = rectOf(v);
        if (contentArea && !isDimension(a)) {
            if (auto* sv = dynamic_cast<ScrollView*>(v)) r = contentRectOf(sv);
        }
        switch (a) {
            case LayoutAttribute::Left:
            case LayoutAttribute::Leading:
                return r.x;
            case LayoutAttribute::LeftMargin:
            case LayoutAttribute::LeadingMargin:
                return sum(r.x, constantExpr(kMargin));
            case LayoutAttribute::Right:
            case LayoutAttribute::Trailing:
                return sum(r.x, r.w);
            case LayoutAttribute::RightMargin:
            case LayoutAttribute::TrailingMargin:
                return sum(sum(r.x, r.w), constantExpr(-kMargin));
            case LayoutAttribute::Top:
                return r.y;
            case LayoutAttribute::TopMargin:
                return sum(r.y, constantExpr(kMargin));
            case LayoutAttribute::LastBaseline:
            case LayoutAttribute::FirstBaseline:
                // A one-line label draws its line centred in its height: the baseline sits
                // the font's ascent below the line's top, not at the label's bottom.
                if (auto* label = dynamic_cast<Label*>(v)) {
                    const Font f = label->font();
                    return sum(sum(r.y, r.h, 0.5), constantExpr(f.ascender() - f.lineHeight() / 2));
                }
                return sum(r.y, r.h);
            case LayoutAttribute::Bottom:
                return sum(r.y, r.h);
            case LayoutAttribute::BottomMargin:
                return sum(sum(r.y, r.h), constantExpr(-kMargin));
            case LayoutAttribute::Width:
                return r.w;
            case LayoutAttribute::Height:
                return r.h;
            case LayoutAttribute::CenterX:
            case LayoutAttribute::CenterXWithinMargins:
                return sum(r.x, r.w, 0.5);
            case LayoutAttribute::CenterY:
            case LayoutAttribute::CenterYWithinMargins:
                return sum(r.y, r.h, 0.5);
            case LayoutAttribute::NotAnAttribute:
                break;
        }
        return constantExpr(0);
    }

    void addConstraint(LayoutConstraint& c) {
        auto first = c.firstItem();
        auto second = c.secondItem();
        LayoutAttribute a1 = c.firstAttribute();
        LayoutAttribute a2 = second ? c.secondAttribute() : LayoutAttribute::NotAnAttribute;
        if (!first || a1 == LayoutAttribute::NotAnAttribute) return;
        if (second && a2 == LayoutAttribute::NotAnAttribute) return;

        // The space the constraint is read in: the items' nearest common ancestor (an item
        // that contains the other is that ancestor); a lone position item uses its superview.
        std::shared_ptr<View> container;
        if (second) {
            for (auto v = first; v; v = v->superview()) {
                if (second->isDescendantOfView(v.get())) {
                    container = v;
                    break;
                }
            }
            if (!container) return;  // unrelated trees
        } else {
            container = first->superview();
        }
        bool firstContains =
            second && first.get() != second.get() && second->isDescendantOfView(first.get());
        bool secondContains =
            second && first.get() != second.get() && first->isDescendantOfView(second.get());

        Expr lhs = attributeExpr(first.get(), a1, firstContains);
        Expr rhs = second ? attributeExpr(second.get(), a2, secondContains) : constantExpr(0);
        if (!isDimension(a1) && container) {
            Expr o =
                isVertical(a1) ? origin(container.get()).second : origin(container.get()).first;
            lhs = sum(lhs, o, -1.0);
        }
        if (second && !isDimension(a2) && container) {
            Expr o =
                isVertical(a2) ? origin(container.get()).second : origin(container.get()).first;
            rhs = sum(rhs, o, -1.0);
        }
        // lhs REL m * rhs + c   ->   lhs - m * rhs - c REL 0
        Expr e = lhs;
        if (second) e.insert(rhs, -c.multiplier());
        e.constant -= c.constant();

        if (e.cells.empty()) {
            // Both sides are fixed frames: nothing to solve, but a violated requirement is
            // still a conflict worth reporting.
            bool holds = c.relation() == LayoutRelation::Equal
                             ? nearZero(e.constant) || std::abs(e.constant) < 1e-6
                         : c.relation() == LayoutRelation::LessThanOrEqual ? e.constant <= 1e-6
                                                                           : e.constant >= -1e-6;
            bool broken = !holds && c.priority() >= LayoutPriorityRequired;
            LayoutEngineAccess::setBroken(c, broken,
                                          " (none of its views is placed by constraints)");
            return;
        }
        bool ok = tableau_->add(e, c.relation(), levelFor(c.priority()));
        LayoutEngineAccess::setBroken(c, !ok, "");
    }

    void addIntrinsicSizes() {
        for (View* v : order_) {
            Size s = v->intrinsicContentSize();
            const Vars& vars = vars_.at(v);
            const std::pair<int, double> axes[2] = {{vars.w, s.width}, {vars.h, s.height}};
            for (int i = 0; i < 2; ++i) {
                if (axes[i].second < 0) continue;
                auto axis = static_cast<LayoutConstraintAxis>(i);
                Expr e = sum(varExpr(axes[i].first), constantExpr(-axes[i].second));
                tableau_->add(e, LayoutRelation::LessThanOrEqual,
                              levelFor(v->contentHuggingPriorityForAxis(axis)));
                tableau_->add(e, LayoutRelation::GreaterThanOrEqual,
                              levelFor(v->contentCompressionResistancePriorityForAxis(axis)));
            }
        }
    }

    void addStays() {
        for (View* v : order_) {
            const Vars& vars = vars_.at(v);
            Rect f = frameOf(*v);
            Point po = v->superview()->convertPointToView(Point{0, 0}, &root_);
            const std::pair<int, double> stays[4] = {{vars.x, po.x + f.x()},
                                                     {vars.y, po.y + f.y()},
                                                     {vars.w, f.width()},
                                                     {vars.h, f.height()}};
            for (auto& [var, value] : stays) {
                if (tableau_->isFixed(var)) continue;  // a stay could not change it
                tableau_->add(sum(varExpr(var), constantExpr(-value)), LayoutRelation::Equal,
                              stayLevel());
            }
        }
        for (auto& [var, value] : contentStays_) {
            tableau_->add(sum(varExpr(var), constantExpr(-value)), LayoutRelation::Equal,
                          stayLevel());
        }
    }

    double eval(const Expr& e) const {
        double v = e.constant;
        for (auto& [var, c] : e.cells) v += c * tableau_->value(var);
        return v;
    }

    static double tidy(double v) {
        double r = std::round(v * 1e6) / 1e6;
        return r == 0 ? 0.0 : r;
    }

    void writeFrames() {
        // Resolve every value first: writing a frame must not change what later views read.
        struct Placement {
            View* view;
            Point center;
            Size size;
        };
        std::vector<Placement> placements;
        for (View* v : order_) {
            const Vars& vars = vars_.at(v);
            auto [ox, oy] = origin(v->superviewPointer());
            double x = tidy(eval(varExpr(vars.x)) - eval(ox));
            double y = tidy(eval(varExpr(vars.y)) - eval(oy));
            double w = std::max(0.0, tidy(eval(varExpr(vars.w))));
            double h = std::max(0.0, tidy(eval(varExpr(vars.h))));
            placements.push_back({v, Point{x + w / 2, y + h / 2}, Size{w, h}});
        }
        std::vector<std::pair<ScrollView*, Size>> contents;
        for (auto& [sv, cv] : content_) {
            Size s = sv->contentSize();
            if (cv.w >= 0) s.width = std::max(0.0, tidy(tableau_->value(cv.w)));
            if (cv.h >= 0) s.height = std::max(0.0, tidy(tableau_->value(cv.h)));
            contents.push_back({sv, s});
        }
        for (auto& p : placements) {
            Rect b = p.view->bounds();
            if (b.size != p.size) p.view->setBounds(Rect{b.origin, p.size});
            if (p.view->center() != p.center) p.view->setCenter(p.center);
        }
        for (auto& [sv, s] : contents) {
            if (sv->contentSize() != s) sv->setContentSize(s);
        }
    }

    View& root_;
    Tableau* tableau_ = nullptr;
    std::vector<View*> order_;
    std::vector<View*> preorder_;
    std::unordered_map<const View*, std::size_t> preorderIndex_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::unordered_map<const View*, Vars> vars_;
    std::map<ScrollView*, ContentVars> content_;
    std::vector<std::pair<int, double>> contentStays_;
    std::vector<float> levels_;
};

}  // namespace

// ---------------------------------------------------------------- Entry points

namespace detail {

void layoutInputsChanged() { ++g_generation; }

std::size_t viewsPlacedBySolving() { return g_viewsPlacedBySolving; }
std::size_t viewsReadBySolving() { return g_viewsReadBySolving; }

void removeConstraintsCrossing(View& removed, View& oldSuperview) {
    auto inRemoved = [&](const std::shared_ptr<View>& v) {
        return v && v->isDescendantOfView(&removed);
    };
    for (auto a = oldSuperview.weak_from_this().lock(); a; a = a->superview()) {
        std::vector<std::shared_ptr<LayoutConstraint>> gone;
        for (auto& c : a->constraints()) {
            if (inRemoved(c->firstItem()) || inRemoved(c->secondItem())) gone.push_back(c);
        }
        if (!gone.empty()) a->removeConstraints(gone);
    }
    std::vector<View*> stack{&removed};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        std::vector<std::shared_ptr<LayoutConstraint>> gone;
        for (auto& c : v->constraints()) {
            auto f = c->firstItem();
            auto s = c->secondItem();
            if ((f && !inRemoved(f)) || (s && !inRemoved(s))) gone.push_back(c);
        }
        if (!gone.empty()) v->removeConstraints(gone);
        for (auto& s : v->subviews()) stack.push_back(s.get());
    }
}

}  // namespace detail

void solveConstraintsInTree(View& start) {
    if (g_solving) return;
    View* root = &start;
    while (!root->translatesAutoresizingMaskIntoConstraints()) {
        auto s = root->superview();
        if (!s) break;
        root = s.get();
    }
    if (g_generation == g_solvedGeneration) {
        if (auto last = g_solvedRoot.lock(); last && root->isDescendantOfView(last.get())) return;
    }
    g_solving = true;
    root->updateConstraintsIfNeeded();
    TreeSolve(*root).run();
    g_solving = false;
    g_solvedGeneration = g_generation;
    g_solvedRoot = root->weak_from_this();
}

// ---------------------------------------------------------------- View's layout members

void View::setContentHuggingPriority(float priority, LayoutConstraintAxis axis) {
    hugging_[int(axis)] = priority;
    setNeedsLayout();
}

void View::setContentCompressionResistancePriority(float priority, LayoutConstraintAxis axis) {
    compression_[int(axis)] = priority;
    setNeedsLayout();
}

void View::setNeedsUpdateConstraints() {
    needsUpdateConstraints_ = true;
    detail::layoutInputsChanged();
}

void View::updateConstraintsIfNeeded() {
    // Deepest first, as on the phone.
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->updateConstraintsIfNeeded();
    if (!needsUpdateConstraints_) return;
    needsUpdateConstraints_ = false;
    updateConstraints();
}

}  // namespace platform::ui
