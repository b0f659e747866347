/*
 * Keeps every registered option as an Entry owned by entries_ and found through byKey_ under its
 * lower-case name, so lookups ignore case while the registered spelling is kept for messages and
 * file keys. Getters convert between kinds on read. Most setters clamp or snap the value, return
 * silently when it equals the stored one, and otherwise call Changed. Changed copies the observers
 * and the control's handlers under the recursive mutex and calls the copies once its own lock
 * scope ends. Text forms, qualified properties and the settings-file load and save all go through
 * the same setters, so they clamp and notify alike.
 */
#include "session/controls.hpp"

#include <algorithm>
#include <cmath>

#include "platform/error.hpp"
#include "session/ini_file.hpp"
#include "session/text_format.hpp"

namespace lumivane {

// The live value sits in checked, number, text or slider according to info.Kind; handlers are this
// control's change handlers.
struct Controls::Entry {
  ControlInfo info;
  bool checked = false;
  double number = 0;  // Int, Double, Choice index
  std::string text;
  SliderState slider;
  std::vector<Handler> handlers;
};

namespace {

// Clamps and snaps like a spin edit: into the range, integers rounded.
double ClampNumber(const ControlInfo& info, double v) {
  // Integers are snapped before clamping so the result stays whole: with range 1..8, 3.6 becomes 4
  // and 12 becomes 8.
  if (info.Kind == ControlKind::Int) v = std::nearbyint(v);
  // A range with Min above Max leaves the value unclamped.
  if (info.Min <= info.Max) v = std::clamp(v, info.Min, info.Max);
  return v;
}

}  // namespace

Controls::Controls() = default;
Controls::~Controls() = default;

void Controls::Add(ControlInfo info) {
  std::lock_guard lock(mutex_);
  std::string key = ToLower(info.Name);
  // Names that differ only by case clash, since the key is lower-cased; a repeat throws before
  // anything is stored.
  if (byKey_.count(key)) throw Error("Control registered twice: " + info.Name);
  // Entries live behind unique_ptr so the raw pointers in byKey_ stay valid while entries_ grows.
  auto e = std::make_unique<Entry>();
  e->info = std::move(info);
  e->checked = e->info.DefaultChecked;
  e->number = e->info.DefaultNumber;
  e->text = e->info.DefaultText;
  // Slider bounds and default are truncated to int into the slider state, which slider reads and
  // writes use; the default is not clamped here.
  if (e->info.Kind == ControlKind::Slider) {
    e->slider.Min = static_cast<int>(e->info.Min);
    e->slider.Max = static_cast<int>(e->info.Max);
    e->slider.Position = static_cast<int>(e->info.DefaultNumber);
  }
  byKey_[key] = e.get();
  entries_.push_back(std::move(e));
}

void Controls::AddCheck(const std::string& subsystem, const std::string& name, bool def, const std::string& caption) {
  ControlInfo i;
  i.Name = name; i.Kind = ControlKind::Check; i.Subsystem = subsystem; i.Caption = caption;
  i.Min = 0; i.Max = 1; i.DefaultChecked = def; i.DefaultNumber = def ? 1 : 0;
  Add(std::move(i));
}

void Controls::AddInt(const std::string& subsystem, const std::string& name, int min, int max, int def, int step) {
  ControlInfo i;
  i.Name = name; i.Kind = ControlKind::Int; i.Subsystem = subsystem;
  i.Min = min; i.Max = max; i.Step = step; i.DefaultNumber = def;
  Add(std::move(i));
}

void Controls::AddDouble(const std::string& subsystem, const std::string& name, double min, double max, double def,
                         double step, int decimals) {
  ControlInfo i;
  i.Name = name; i.Kind = ControlKind::Double; i.Subsystem = subsystem;
  i.Min = min; i.Max = max; i.Step = step; i.Decimals = decimals; i.DefaultNumber = def;
  Add(std::move(i));
}

void Controls::AddChoice(const std::string& subsystem, const std::string& name, std::vector<std::string> items, int def) {
  ControlInfo i;
  i.Name = name; i.Kind = ControlKind::Choice; i.Subsystem = subsystem;
  // Min -1 admits the no-selection index; Max is the last item index, -1 for an empty list.
  i.Min = -1; i.Max = static_cast<double>(items.size()) - 1; i.DefaultNumber = def; i.Items = std::move(items);
  Add(std::move(i));
}

void Controls::AddSlider(const std::string& subsystem, const std::string& name, int min, int max, int def) {
  ControlInfo i;
  i.Name = name; i.Kind = ControlKind::Slider; i.Subsystem = subsystem;
  i.Min = min; i.Max = max; i.DefaultNumber = def;
  Add(std::move(i));
}

void Controls::AddText(const std::string& subsystem, const std::string& name, const std::string& def) {
  ControlInfo i;
  i.Name = name; i.Kind = ControlKind::Text; i.Subsystem = subsystem; i.DefaultText = def;
  Add(std::move(i));
}

void Controls::Describe(const std::string& name, const std::string& caption, const std::string& hint) {
  std::string canonical;
  {
    std::lock_guard lock(mutex_);
    Entry& e = Find(name);
    // An unchanged caption and hint return with no notice.
    if (e.info.Caption == caption && e.info.Hint == hint) return;
    e.info.Caption = caption;
    e.info.Hint = hint;
    canonical = e.info.Name;
  }
  // Observers show the new caption; change handlers are for values and do not run.
  std::vector<Observer> observers;
  {
    // Observers are copied under the lock and called after it, so one may Observe or Unobserve
    // without disturbing the loop.
    std::lock_guard lock(mutex_);
    for (auto& [id, o] : observers_) observers.push_back(o);
  }
  // Handlers do not run; observers hear of the caption change as Origin::Program.
  for (auto& o : observers) o(canonical, Origin::Program);
}

// Every caller holds mutex_ before calling either overload; unknown names throw Error.
Controls::Entry& Controls::Find(const std::string& name) {
  auto it = byKey_.find(ToLower(name));
  if (it == byKey_.end()) throw Error("Unknown control \"" + name + "\"");
  return *it->second;
}

const Controls::Entry& Controls::Find(const std::string& name) const {
  auto it = byKey_.find(ToLower(name));
  if (it == byKey_.end()) throw Error("Unknown control \"" + name + "\"");
  return *it->second;
}

bool Controls::Has(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return byKey_.count(ToLower(name)) != 0;
}

std::string Controls::CanonicalName(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return Find(name).info.Name;
}

// No method removes an entry, but setters such as SetRange and SetItems later change these fields,
// so Reset and SetFromText take a copy.
const ControlInfo& Controls::Info(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return Find(name).info;
}

std::vector<std::string> Controls::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e->info.Name);
  return out;
}

bool Controls::Checked(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Entry& e = Find(name);
  if (e.info.Kind == ControlKind::Check) return e.checked;
  // A slider counts as checked at any nonzero position, other kinds at any nonzero number, so
  // Choice index 0 reads false.
  if (e.info.Kind == ControlKind::Slider) return e.slider.Position != 0;
  return e.number != 0;
}

double Controls::Double(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Entry& e = Find(name);
  switch (e.info.Kind) {
    case ControlKind::Check: return e.checked ? 1 : 0;
    case ControlKind::Slider: return e.slider.Position;
    // Unparsable text reads as 0.
    case ControlKind::Text: return ParseDouble(e.text).value_or(0);
    default: return e.number;
  }
}

// nearbyint in the default rounding mode sends halves to even: 2.5 gives 2, 3.5 gives 4.
int Controls::Int(const std::string& name) const { return static_cast<int>(std::nearbyint(Double(name))); }
// A Choice with no selection gives -1.
int Controls::Index(const std::string& name) const { return Int(name); }

std::string Controls::Text(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Entry& e = Find(name);
  if (e.info.Kind == ControlKind::Text) return e.text;
  if (e.info.Kind == ControlKind::Choice) {
    int i = static_cast<int>(e.number);
    // Index -1 or any index outside Items gives an empty string.
    return i >= 0 && i < static_cast<int>(e.info.Items.size()) ? e.info.Items[static_cast<size_t>(i)] : std::string();
  }
  // The recursive mutex lets ValueText lock a second time.
  return ValueText(name);
}

SliderState Controls::Slider(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Entry& e = Find(name);
  if (e.info.Kind != ControlKind::Slider) throw Error("Control \"" + e.info.Name + "\" is not a slider");
  return e.slider;
}

std::vector<std::string> Controls::Items(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return Find(name).info.Items;
}

void Controls::SetChecked(const std::string& name, bool value, Origin origin) {
  // Stored as 1 or 0 through SetDouble, so other kinds take it as a number.
  SetDouble(name, value ? 1 : 0, origin);
}

void Controls::SetDouble(const std::string& name, double value, Origin origin) {
  std::string canonical;
  {
    std::lock_guard lock(mutex_);
    Entry& e = Find(name);
    canonical = e.info.Name;
    switch (e.info.Kind) {
      case ControlKind::Check: {
        bool b = value != 0;
        // Each case returns early, without notifying, when the value is already stored.
        if (e.checked == b) return;
        e.checked = b;
        break;
      }
      case ControlKind::Slider: {
        // Rounded, then clamped; the upper bound is at least Min, so an inverted range pins the
        // position at Min. With range 0..100, 140.4 gives 100.
        int p = std::clamp(static_cast<int>(std::nearbyint(value)), e.slider.Min, std::max(e.slider.Min, e.slider.Max));
        if (e.slider.Position == p) return;
        e.slider.Position = p;
        break;
      }
      case ControlKind::Text: {
        // A Text control stores the number as its NumberText.
        std::string t = NumberText(value);
        if (e.text == t) return;
        e.text = t;
        break;
      }
      case ControlKind::Choice: {
        double v = std::nearbyint(value);
        // With three items, 7 becomes 2 and -3 becomes -1.
        v = std::clamp(v, -1.0, static_cast<double>(e.info.Items.size()) - 1);
        if (e.number == v) return;
        e.number = v;
        break;
      }
      default: {
        // Int and Double go through ClampNumber.
        double v = ClampNumber(e.info, value);
        if (e.number == v) return;
        e.number = v;
      }
    }
  }
  // Reached only when a value changed, after the lock scope has closed.
  Changed(canonical, origin);
}

void Controls::SetInt(const std::string& name, int value, Origin origin) { SetDouble(name, value, origin); }
void Controls::SetIndex(const std::string& name, int value, Origin origin) { SetDouble(name, value, origin); }
void Controls::SetSliderPosition(const std::string& name, int position, Origin origin) {
  SetDouble(name, position, origin);
}

void Controls::SetRange(const std::string& name, double min, double max, Origin origin) {
  std::string canonical;
  {
    std::lock_guard lock(mutex_);
    Entry& e = Find(name);
    if (e.info.Kind != ControlKind::Int && e.info.Kind != ControlKind::Double)
      throw Error("Control \"" + e.info.Name + "\" has no numeric range");
    canonical = e.info.Name;
    e.info.Min = min;
    // A max below min is raised to min; the value is then clamped, so 6 with new range 1..4
    // becomes 4.
    e.info.Max = std::max(min, max);
    e.number = ClampNumber(e.info, e.number);
  }
  // Observers are told even when neither range nor value changed.
  Changed(canonical, origin);
}

void Controls::SetText(const std::string& name, const std::string& value, Origin origin) {
  std::string canonical;
  {
    std::lock_guard lock(mutex_);
    Entry& e = Find(name);
    canonical = e.info.Name;
    // Other kinds read the text as a value: a Choice first by exact item text, otherwise through
    // SetFromText. These calls run while this lock is held; the recursive mutex lets them lock
    // again.
    if (e.info.Kind != ControlKind::Text) {
      // Choice by item text, numbers by their text.
      if (e.info.Kind == ControlKind::Choice) {
        for (size_t i = 0; i < e.info.Items.size(); ++i)
          if (e.info.Items[i] == value) return SetDouble(name, static_cast<double>(i), origin);
      }
      return SetFromText(name, value, origin);
    }
    if (e.text == value) return;
    e.text = value;
  }
  Changed(canonical, origin);
}

void Controls::SetSliderRange(const std::string& name, int min, int max, Origin origin) {
  std::string canonical;
  {
    std::lock_guard lock(mutex_);
    Entry& e = Find(name);
    if (e.info.Kind != ControlKind::Slider) throw Error("Control \"" + e.info.Name + "\" is not a slider");
    canonical = e.info.Name;
    // Built on a copy so the test below can compare old and new state.
    SliderState s = e.slider;
    s.Min = min;
    s.Max = std::max(min, max);
    // At 80 with new range 0..50 the position becomes 50.
    s.Position = std::clamp(s.Position, s.Min, s.Max);
    // Only a change of a bound or of the position notifies.
    if (s.Min == e.slider.Min && s.Max == e.slider.Max && s.Position == e.slider.Position) return;
    e.slider = s;
  }
  Changed(canonical, origin);
}

void Controls::SetSliderTag(const std::string& name, int tag) {
  std::lock_guard lock(mutex_);
  Entry& e = Find(name);
  if (e.info.Kind != ControlKind::Slider) throw Error("Control \"" + e.info.Name + "\" is not a slider");
  // The tag changes without any notification.
  e.slider.Tag = tag;
}

void Controls::SetItems(const std::string& name, std::vector<std::string> items, Origin origin) {
  std::string canonical;
  {
    std::lock_guard lock(mutex_);
    Entry& e = Find(name);
    if (e.info.Kind != ControlKind::Choice) throw Error("Control \"" + e.info.Name + "\" has no items");
    canonical = e.info.Name;
    e.info.Items = std::move(items);
    // Max follows the new list and the selection is clamped to it: index 5 with three items
    // becomes 2, an empty list gives -1. Observers are told even if nothing changed.
    e.info.Max = static_cast<double>(e.info.Items.size()) - 1;
    e.number = std::clamp(e.number, -1.0, e.info.Max);
  }
  Changed(canonical, origin);
}

void Controls::Reset(const std::string& name, Origin origin) {
  ControlInfo info = Info(name);
  switch (info.Kind) {
    case ControlKind::Check: SetChecked(name, info.DefaultChecked, origin); break;
    case ControlKind::Text: SetText(name, info.DefaultText, origin); break;
    // The registered range comes back first so a narrowed range cannot clamp the default position;
    // each of the two calls notifies on its own.
    case ControlKind::Slider:
      SetSliderRange(name, static_cast<int>(info.Min), static_cast<int>(info.Max), origin);
      SetDouble(name, info.DefaultNumber, origin);
      break;
    default: SetDouble(name, info.DefaultNumber, origin);
  }
}

std::string Controls::ValueText(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Entry& e = Find(name);
  switch (e.info.Kind) {
    case ControlKind::Check: return e.checked ? "1" : "0";
    // Positions are formatted as integers.
    case ControlKind::Slider: return NumberText(static_cast<long long>(e.slider.Position));
    case ControlKind::Text: return e.text;
    default: return NumberText(e.number);
  }
}

void Controls::SetFromText(const std::string& name, const std::string& text, Origin origin) {
  ControlInfo info = Info(name);
  // bad builds the thrown Error with the registered name and the expected form.
  auto bad = [&](const std::string& expected) {
    return Error("Bad value \"" + text + "\" for control " + info.Name + " (" + expected + ")");
  };
  switch (info.Kind) {
    case ControlKind::Check: {
      auto b = ParseBool(text);
      if (!b) throw bad("expected 1 or 0");
      SetChecked(name, *b, origin);
      return;
    }
    case ControlKind::Text: SetText(name, text, origin); return;
    // A Choice tries, in order: an exact match with the trimmed input, an integer index, then a
    // trimmed, case-insensitive item match.
    case ControlKind::Choice: {
      for (size_t i = 0; i < info.Items.size(); ++i)  // an item text wins over an index
        if (info.Items[i] == Trim(text)) {
          SetDouble(name, static_cast<double>(i), origin);
          return;
        }
      if (auto i = ParseInteger(text)) {
        // Indices -1..last are accepted; -1 clears the selection.
        if (*i < -1 || *i >= static_cast<long long>(info.Items.size()))
          throw bad("item index 0.." + std::to_string(info.Items.size() - 1));
        SetDouble(name, static_cast<double>(*i), origin);
        return;
      }
      // An item's blanks at its ends need not be typed ("DIB " as DIB).
      for (size_t i = 0; i < info.Items.size(); ++i)
        if (EqualsNoCase(Trim(info.Items[i]), Trim(text))) {
          SetDouble(name, static_cast<double>(i), origin);
          return;
        }
      throw bad("item index or one of its item texts");
    }
    case ControlKind::Int:
    case ControlKind::Slider: {
      // An integer, or a decimal with no fraction; SetDouble then clamps it into the range.
      auto i = ParseInteger(text);
      if (!i) {
        auto d = ParseDouble(text);  // "4.0" is fine, "4.5" is not
        if (!d || *d != std::floor(*d)) throw bad("expected an integer");
        i = static_cast<long long>(*d);
      }
      SetDouble(name, static_cast<double>(*i), origin);
      return;
    }
    case ControlKind::Double: {
      // Any readable number is accepted, then clamped by SetDouble.
      auto d = ParseDouble(text);
      if (!d) throw bad("expected a number");
      SetDouble(name, *d, origin);
      return;
    }
  }
}

namespace {
// Splits at the last dot: "Layer1Slider.Max" gives name "Layer1Slider" and property "max". The
// name keeps its case; without a dot the property is empty.
void SplitQualified(const std::string& q, std::string& name, std::string& prop) {
  auto dot = q.rfind('.');
  if (dot == std::string::npos) {
    name = q;
    prop.clear();
  } else {
    name = q.substr(0, dot);
    prop = ToLower(q.substr(dot + 1));
  }
}
}  // namespace

std::string Controls::PropertyText(const std::string& qualifiedName) const {
  std::string name, prop;
  SplitQualified(qualifiedName, name, prop);
  // The empty property and these aliases all mean the main value.
  if (prop.empty() || prop == "value" || prop == "checked" || prop == "itemindex" || prop == "position")
    return ValueText(name);
  if (prop == "text") return Text(name);
  if (prop == "caption") return Info(name).Caption;
  // min, max and tag exist only for sliders: for other kinds Slider throws before an unknown
  // property is reported.
  SliderState s = Slider(name);
  if (prop == "min") return std::to_string(s.Min);
  if (prop == "max") return std::to_string(s.Max);
  if (prop == "tag") return std::to_string(s.Tag);
  throw Error("Unknown property \"" + qualifiedName + "\"");
}

void Controls::SetPropertyFromText(const std::string& qualifiedName, const std::string& text, Origin origin) {
  std::string name, prop;
  SplitQualified(qualifiedName, name, prop);
  if (prop.empty() || prop == "value" || prop == "checked" || prop == "itemindex" || prop == "position")
    return SetFromText(name, text, origin);
  if (prop == "text") return SetText(name, text, origin);
  if (prop == "caption") {
    // Set directly, so unlike Describe no observer is told.
    std::lock_guard lock(mutex_);
    Find(name).info.Caption = text;
    return;
  }
  // All remaining properties need integer text, so a bad value is reported before the property
  // name is checked.
  auto v = ParseInteger(text);
  if (!v) throw Error("Bad value \"" + text + "\" for " + qualifiedName + " (expected an integer)");
  SliderState s = Slider(name);
  // The other bound comes from the current state; SetSliderRange clamps the position.
  if (prop == "min") return SetSliderRange(name, static_cast<int>(*v), s.Max, origin);
  if (prop == "max") return SetSliderRange(name, s.Min, static_cast<int>(*v), origin);
  if (prop == "tag") return SetSliderTag(name, static_cast<int>(*v));
  throw Error("Unknown property \"" + qualifiedName + "\"");
}

namespace {
// The key of a qualified name in a settings file: the bare control name for its main value.
std::string KeyOf(const Controls& c, const std::string& qualified) {
  // The control part takes its registered spelling and the suffix keeps its dot and case:
  // "cores.Value" becomes "Cores.Value" for a control registered as Cores. Unknown names throw.
  auto dot = qualified.rfind('.');
  if (dot == std::string::npos) return c.CanonicalName(qualified);
  return c.CanonicalName(qualified.substr(0, dot)) + qualified.substr(dot);
}
}  // namespace

void Controls::SaveToIni(IniFile& ini, const std::string& section, const std::vector<std::string>& names) const {
  // Unknown controls or properties throw from KeyOf or PropertyText.
  for (const auto& q : names) ini.Set(section, KeyOf(*this, q), PropertyText(q));
}

void Controls::LoadFromIni(const IniFile& ini, const std::string& section, const std::vector<std::string>& names,
                           Origin origin) {
  for (const auto& q : names) {
    // KeyOf runs outside the try, so an unknown control still throws; only errors from
    // SetPropertyFromText are swallowed.
    auto v = ini.Get(section, KeyOf(*this, q));
    if (!v) continue;
    try {
      SetPropertyFromText(q, *v, origin);
    } catch (const Error&) {
      // A value the control cannot take keeps the current one.
    }
  }
}

void Controls::OnChange(const std::string& name, Handler handler) {
  std::lock_guard lock(mutex_);
  // Handlers accumulate in order; none can be removed.
  Find(name).handlers.push_back(std::move(handler));
}

int Controls::Observe(Observer observer) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and are never reused.
  int id = nextObserver_++;
  observers_[id] = std::move(observer);
  return id;
}

void Controls::Unobserve(int id) {
  std::lock_guard lock(mutex_);
  observers_.erase(id);
}

void Controls::Changed(const std::string& name, Origin origin) {
  std::vector<Handler> handlers;
  std::vector<Observer> observers;
  {
    std::lock_guard lock(mutex_);
    // Program changes skip the handlers; observers hear every origin.
    if (origin != Origin::Program) handlers = Find(name).handlers;
    for (auto& [id, o] : observers_) observers.push_back(o);
  }
  // Observers run before handlers, while this method holds no lock.
  for (auto& o : observers) o(name, origin);
  for (auto& h : handlers) h(origin);
}

}  // namespace lumivane
