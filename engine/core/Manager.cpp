#include <zephel/core/Manager.h>

#include <algorithm>
#include <map>
#include <new>

#include <zephel/core/Event.h>
#include <zephel/core/LogManager.h>

namespace zp {

namespace {

// Which manager delivers which label; the empty label stands for all others.
std::map<std::string, Manager& (*)()>& claims() {
  static std::map<std::string, Manager& (*)()> table;
  return table;
}

// Delivers nothing: what a label goes to when no manager claims it.
class NoManager : public Manager {
 public:
  NoManager() { setType("NoManager"); }
};

}  // namespace

Manager::Manager() : type("Manager"), event_count(0), is_started(false) {}

Manager& Manager::forEvent(const std::string& event_name) {
  const std::map<std::string, Manager& (*)()>& table = claims();
  auto found = table.find(event_name);
  if (found == table.end()) found = table.find("");
  if (found != table.end()) return found->second();
  static NoManager none;
  return none;
}

bool Manager::claim(const std::string& event_name, Manager& (*getter)()) {
  claims()[event_name] = getter;
  return true;
}

Manager::~Manager() { is_started = false; }

bool Manager::isValid(std::string) const { return false; }

int Manager::startUp() {
  if (is_started)
    LogManager::getInstance().writeLog(1, "Manager::startUp(): Warning! %s already started.", type.c_str());
  is_started = true;
  return 0;
}

void Manager::shutDown() {
  if (!is_started) LogManager::getInstance().writeLog(1, "Manager::shutDown(): Warning! %s not started.", type.c_str());
  is_started = false;
}

std::string Manager::getType() const { return type; }

void Manager::setType(std::string new_type) { type = std::move(new_type); }

bool Manager::isStarted() const { return is_started; }

int Manager::onEvent(const Event* p_event) const {
  std::string event_type = p_event->getType();
  if (event_type == UNDEFINED_EVENT) {
    LogManager::getInstance().writeLog(1, "Manager(%s)::onEvent(): Warning! Event type %s is undefined.", type.c_str(),
                                       event_type.c_str());
    return 0;
  }
  if (!isValid(event_type)) {
    LogManager::getInstance().writeLog(1, "Manager(%s)::onEvent(): Error! Event type %s not valid.", type.c_str(),
                                       event_type.c_str());
    return 0;
  }
  int i = 0;
  while (i < event_count && event[i] != event_type) i++;
  if (i == event_count) return 0;
  // A copy, so that handlers may register or withdraw interests meanwhile.
  // Labels are distinct, so this list is the only one: a label that handlers
  // empty and register again moves to the end of the table, and delivering
  // from there as well would call its objects twice.
  std::vector<EventReceiver*> interested;
  try {
    interested = obj_list[i];
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("Manager(%s)::onEvent(): Error! Out of memory. Event %s not delivered.",
                                       type.c_str(), event_type.c_str());
    return 0;
  }
  int count = 0;
  for (EventReceiver* p_o : interested) {
    if (!p_o->isActive()) continue;
    p_o->eventHandler(p_event);
    count++;
  }
  return count;
}

namespace {

// Appends a receiver; false when there is no memory for it.
bool append(std::vector<EventReceiver*>& list, EventReceiver* p_o) {
  try {
    list.push_back(p_o);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

int Manager::registerInterest(EventReceiver* p_o, std::string event_name) {
  if (!isValid(event_name)) {
    LogManager::getInstance().writeLog("Manager(%s)::registerInterest(): Event '%s' not valid for this Manager",
                                       type.c_str(), event_name.c_str());
    return -1;
  }
  if (p_o == nullptr) return -1;
  for (int i = 0; i < event_count; i++) {
    if (event[i] == event_name) return append(obj_list[i], p_o) ? 0 : -1;
  }
  if (event_count >= MAX_EVENTS) return -1;
  event[event_count] = event_name;
  obj_list[event_count].clear();
  if (!append(obj_list[event_count], p_o)) return -1;
  event_count++;
  return 0;
}

int Manager::unregisterInterest(EventReceiver* p_o, std::string event_name) {
  int i = 0;
  while (i < event_count && event[i] != event_name) i++;
  if (i == event_count) return -1;
  std::vector<EventReceiver*>& list = obj_list[i];
  const auto found = std::find(list.begin(), list.end(), p_o);
  if (found == list.end()) return -1;
  list.erase(found);
  if (list.empty()) {
    for (int j = i; j < event_count - 1; j++) {
      event[j] = event[j + 1];
      obj_list[j].swap(obj_list[j + 1]);
    }
    event_count--;
  }
  return 0;
}

}  // namespace zp
