// Singles of one sign are ordered as their bit patterns, so a signed key
// (the pattern, negated for a negative Single, with -0 and +0 both 0) puts
// every value of the domain on one line, and a bisection over keys takes
// at most 32 steps.  Per level, the keys at which the row computes that
// level are taken to form one interval: one computing key is found among a
// coarse grid (the domain's ends and every sixteenth binade), and each end
// of the interval is bisected for between a key that computes and one
// that faults, so no guess is made about which side a fault lies on.
// Inside the interval the range is a staircase that moves one way with the
// value, and a second bisection finds the step that reaches the target.
// Every calculation is kept: it gives all six levels at once and narrows
// every later level's brackets.  At the end all of them are held to that
// shape, level by level, so that a row that broke it is reported rather
// than answered.
#include "batch/solve_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>

#include "batch/joined.h"
#include "calc/link_budget.h"

namespace vhf {
namespace {

using Key = std::int64_t;
constexpr Key largest_key = 0x7F7FFFFF;  // the largest finite Single

Single single_of(Key key) {
  const std::uint32_t bits =
      key >= 0 ? static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(-key) | 0x80000000U;
  Single s;
  std::memcpy(&s, &bits, sizeof s);
  return s;
}

struct Point {
  int levels_done = 0;
  std::array<Single, 6> range{};
  int fault_number = 0;
  int fault_site = 0;
};

using Points = std::map<Key, Point>;

constexpr int grid_binades = 16;

struct Search {
  const SolvedAnswer& solved;
  const SolveTarget& target;
  RowAnswers trial;
  Points points;
  SolveSearch result;
  Key low = 1;
  Key high = largest_key;

  const Point& evaluate(Key key) {
    if (const auto known = points.find(key); known != points.end()) return known->second;
    trial.values[static_cast<std::size_t>(solved.answer)] = widen(single_of(key));
    const RowOutcome out = compute_row(trial);
    Point p;
    p.levels_done = out.levels_done;
    for (std::size_t k = 0; k < static_cast<std::size_t>(out.levels_done); ++k) p.range[k] = out.results.range_miles[k + 1];
    p.fault_number = out.fault_number;
    p.fault_site = out.fault_site;
    if (result.evaluations == 0) result.sample = out;
    ++result.evaluations;
    return points.emplace(key, p).first->second;
  }

  static bool computes(const Point& p, int level) { return p.levels_done >= level; }
  bool reached(const Point& p, int level) const {
    return computes(p, level) && reaches(p.range[static_cast<std::size_t>(level) - 1], target);
  }

  // The least key in (lo, hi] at which `good` holds, given that it fails
  // at lo and holds at hi.
  template <class Good>
  Key bisect(Key lo, Key hi, const Good& good) {
    while (hi - lo > 1) {
      const Key mid = lo + (hi - lo) / 2;
      (good(evaluate(mid)) ? hi : lo) = mid;
    }
    return hi;
  }

  // The tightest bracket the calculations made so far give: the greatest
  // key in [from, to] where `good` fails, and the least after it where it
  // holds (or `to` + 1 when none does).
  template <class Good>
  std::pair<Key, Key> bracket(Key from, Key to, const Good& good) const {
    Key lo = from - 1;
    for (auto i = points.lower_bound(from); i != points.end() && i->first <= to; ++i)
      if (!good(i->second)) lo = i->first;
    Key hi = to + 1;
    for (auto i = points.upper_bound(lo); i != points.end() && i->first <= to; ++i)
      if (good(i->second)) {
        hi = i->first;
        break;
      }
    return {lo, hi};
  }

  void solve_level(int level) {
    SolvedLevel& answer = result.levels[static_cast<std::size_t>(level) - 1];
    const auto computing = [level](const Point& p) { return computes(p, level); };
    auto first = std::find_if(points.begin(), points.end(), [&](const auto& kv) { return computing(kv.second); });
    if (first == points.end()) {
      // The calculation that came farthest names the fault.
      const auto farthest = std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return a.second.levels_done < b.second.levels_done;
      });
      answer.kind = LevelAnswer::NoValue;
      answer.fault_number = farthest->second.fault_number;
      answer.fault_site = farthest->second.fault_site;
      return;
    }
    // The interval's ends: each between a key that faults and one that
    // computes, or the domain's end.
    const Key inside = first->first;
    Key a = inside;
    if (first != points.begin()) a = bisect(std::prev(first)->first, inside, computing);
    const auto last = std::find_if(points.rbegin(), points.rend(), [&](const auto& kv) { return computing(kv.second); });
    Key b = last->first;
    if (last != points.rbegin())
      b = bisect(b, std::prev(last)->first, [&](const Point& p) { return !computing(p); }) - 1;

    const auto reach = [this, level](const Point& p) { return reached(p, level); };
    const auto range_at = [this, level](Key key) { return evaluate(key).range[static_cast<std::size_t>(level) - 1]; };
    if (solved.range_grows) {
      // The least value that reaches.
      if (!reach(evaluate(b))) {
        answer.kind = LevelAnswer::Unreachable;
        answer.best_range = range_at(b);
      } else if (reach(evaluate(a))) {
        answer.kind = LevelAnswer::WholeInterval;
        answer.value = single_of(a);
      } else {
        const auto [lo, hi] = bracket(a, b, reach);
        answer.kind = LevelAnswer::Boundary;
        answer.value = single_of(bisect(lo, hi, reach));
      }
    } else {
      // The greatest value that reaches: the last before the first that
      // does not.
      const auto short_of = [&reach](const Point& p) { return !reach(p); };
      if (!reach(evaluate(a))) {
        answer.kind = LevelAnswer::Unreachable;
        answer.best_range = range_at(a);
      } else if (reach(evaluate(b))) {
        answer.kind = LevelAnswer::WholeInterval;
        answer.value = single_of(b);
      } else {
        const auto [lo, hi] = bracket(a, b, short_of);
        answer.kind = LevelAnswer::Boundary;
        answer.value = single_of(bisect(lo, hi, short_of) - 1);
      }
    }
  }

  // Every calculation made, taken from the values that fall short toward
  // those that reach: at each level the range never moves back, and the
  // values that reach form one run, with nothing after it but faults.
  // Values that fall short may be mixed with faults: near the end where a
  // gain or loss of some twelve thousand dB leaves every range 0, a level
  // can fault at one Single and compute at the next, which changes no
  // answer, since none of them reaches.
  void check_shape() {
    for (int level = 1; level <= 6; ++level) {
      const std::string_view label = reliability_levels[static_cast<std::size_t>(level) - 1].percent_label;
      bool reaching = false, reaching_ended = false, ranged = false;
      Single last_range = 0;
      const auto visit = [&](const Point& p) {
        if (computes(p, level)) {
          const Single range = p.range[static_cast<std::size_t>(level) - 1];
          if (ranged && range < last_range) {
            result.error = joined({"the ", label, " % range does not move one way with ", solved.name});
            return false;
          }
          ranged = true;
          last_range = range;
        }
        if (reached(p, level)) {
          if (reaching_ended) {
            result.error = joined({"the values of ", solved.name, " at which the ", label,
                                   " % range reaches the target do not form one interval"});
            return false;
          }
          reaching = true;
        } else if (reaching) {
          reaching_ended = true;
        }
        return true;
      };
      if (solved.range_grows) {
        for (auto i = points.begin(); i != points.end(); ++i)
          if (!visit(i->second)) return;
      } else {
        for (auto i = points.rbegin(); i != points.rend(); ++i)
          if (!visit(i->second)) return;
      }
    }
  }

  void run() {
    if (solved.any_sign) low = -largest_key;
    evaluate(low);
    evaluate(high);
    for (int binade = grid_binades; binade < 255; binade += grid_binades) {
      evaluate(Key{binade} << 23);
      if (solved.any_sign) evaluate(-(Key{binade} << 23));
    }
    if (solved.any_sign) evaluate(0);
    for (int level = 1; level <= 6; ++level) solve_level(level);
    const Point& any = points.begin()->second;
    result.same_fault_everywhere = std::all_of(points.begin(), points.end(), [&any](const auto& kv) {
      return kv.second.fault_site != 0 && kv.second.fault_number == any.fault_number &&
             kv.second.fault_site == any.fault_site;
    });
    check_shape();
  }
};

}  // namespace

bool reaches(Single range_miles, const SolveTarget& target) {
  if (target.in_km) return static_cast<double>(range_miles) * 1.609344 >= target.km;
  return range_miles >= target.miles;
}

SolveSearch search_levels(const RowAnswers& answers, const SolvedAnswer& solved, const SolveTarget& target) {
  Search search{solved, target, answers, {}, {}};
  // The search sets the height in feet, whatever the file's unit.
  if (solved.answer == Answer::HigherAntenna) search.trial.higher_in_metres = false;
  if (solved.answer == Answer::LowerAntenna) search.trial.lower_in_metres = false;
  search.run();
  return search.result;
}

}  // namespace vhf
