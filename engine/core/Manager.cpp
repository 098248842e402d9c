#include <zephel/core/Manager.h>

#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/Event.h>
#include <zephel/world/Object.h>

namespace zp {

Manager::Manager() : type("Manager"), event_count(0), is_started(false) {}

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
  ObjectList interested = obj_list[i];
  int count = 0;
  ObjectListIterator li(&interested);
  for (li.first(); !li.isDone(); li.next()) {
    Object* p_o = li.currentObject();
    if (!p_o->isActive()) continue;
    p_o->eventHandler(p_event);
    count++;
  }
  return count;
}

int Manager::registerInterest(Object* p_o, std::string event_name) {
  if (!isValid(event_name)) {
    LogManager::getInstance().writeLog("Manager(%s)::registerInterest(): Event '%s' not valid for this Manager",
                                       type.c_str(), event_name.c_str());
    return -1;
  }
  for (int i = 0; i < event_count; i++) {
    if (event[i] == event_name) return obj_list[i].insert(p_o);
  }
  if (event_count >= MAX_EVENTS) return -1;
  event[event_count] = event_name;
  obj_list[event_count].clear();
  if (obj_list[event_count].insert(p_o) != 0) return -1;
  event_count++;
  return 0;
}

int Manager::unregisterInterest(Object* p_o, std::string event_name) {
  int i = 0;
  while (i < event_count && event[i] != event_name) i++;
  if (i == event_count) return -1;
  if (obj_list[i].remove(p_o) != 0) return -1;
  if (obj_list[i].isEmpty()) {
    for (int j = i; j < event_count - 1; j++) {
      event[j] = event[j + 1];
      obj_list[j] = obj_list[j + 1];
    }
    event_count--;
  }
  return 0;
}

}  // namespace zp
