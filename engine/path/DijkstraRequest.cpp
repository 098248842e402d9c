/*
 * Runs a DijkstraMap search a few steps at a time and keeps the last finished result apart from
 * the one being built. start checks the flee factor and starts the plan. advance steps it; when a
 * negative factor was given, a flee pass is started once the first pass ends. When the work is
 * done, the plan is copied into the finished map, the count rises and the callback runs.
 */
#include <zephel/path/DijkstraRequest.h>

#include <cmath>
#include <new>
#include <utility>

#include <zephel/core/LogManager.h>

namespace zp {

DijkstraRequest::DijkstraRequest()
    : plan(), finished(), flee_factor(0.0f), fleeing(false), finished_count(0), on_finished() {}

DijkstraMap& DijkstraRequest::getPlan() { return plan; }

int DijkstraRequest::start(float new_flee_factor) {
  // The negated test also rejects NaN: only zero or a negative finite factor passes.
  if (!(new_flee_factor <= 0.0f) || !std::isfinite(new_flee_factor)) {
    LogManager::getInstance().writeLog(
        "DijkstraRequest::start(): Error! Flee factor %g not below zero or 0. Nothing computed.",
        static_cast<double>(new_flee_factor));
    return -1;
  }
  // The flee state changes only once the plan has started.
  if (plan.start() != 0) return -1;
  flee_factor = new_flee_factor;
  fleeing = false;
  return 0;
}

bool DijkstraRequest::isComputing() const { return plan.isComputing(); }

const DijkstraMap& DijkstraRequest::getMap() const { return finished; }

int DijkstraRequest::getFinishedCount() const { return finished_count; }

void DijkstraRequest::setOnFinished(std::function<void(DijkstraRequest&)> new_on_finished) {
  on_finished = std::move(new_on_finished);
}

int DijkstraRequest::advance(int count, bool* p_finished) {
  if (p_finished) *p_finished = false;
  if (!plan.isComputing()) return 0;
  const int settled = plan.step(count);
  if (settled < 0) return -1;
  if (!plan.isDone()) return settled;
  // Zero skips the flee pass, and fleeing keeps it from starting twice.
  if (flee_factor < 0.0f && !fleeing) {
    fleeing = true;
    if (plan.startFlee(flee_factor) != 0) return -1;
    return settled;
  }
  try {
    // If the copy fails, the previous finished map and count stay as they were.
    finished = plan;
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("DijkstraRequest::advance(): Error! Out of memory keeping the finished map.");
    return -1;
  }
  finished_count++;
  if (p_finished) *p_finished = true;
  if (on_finished) {
    // A copy runs: the function may end the request, and with it the one
    // it holds.
    std::function<void(DijkstraRequest&)> call = on_finished;
    call(*this);
  }
  return settled;
}

}  // namespace zp
