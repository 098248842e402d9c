// Cost of reading attribute records into an object: a typical full record,
// records a peer might send to do harm (a megabyte of items, a path of many
// nodes, an interest count of two billion), and writing a full record.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <zephel/core/LogManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>

namespace {

// The log and the world, started once for the whole run.
void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("ZEPHEL_LOG", "/dev/null", 1);
  zp::LogManager::getInstance().startUp();
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  world_manager.startUp();
  world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
}

// What "ALL" writes for an object with a few interests and a short path.
std::string fullRecord() {
  auto* p_o = new zp::Object();
  p_o->registerInterest("Alarm");
  p_o->registerInterest("Bell");
  zp::Path path;
  for (int i = 0; i < 8; i++) path.addNode(zp::Vector(static_cast<float>(i) + 0.5f, static_cast<float>(-i)));
  p_o->setPath(path);
  p_o->setVelocity(zp::Vector(0.25f, -1.5f));
  std::string record = p_o->serialize("ALL");
  zp::WorldManager::getInstance().markForDelete(p_o);
  return record;
}

void readRecord(benchmark::State& state, const std::string& record) {
  startEngine();
  auto* p_o = new zp::Object();
  for (auto _ : state) benchmark::DoNotOptimize(p_o->deserialize(record));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.size()));
  zp::WorldManager::getInstance().markForDelete(p_o);
}

void BM_ReadFullRecord(benchmark::State& state) {
  startEngine();
  readRecord(state, fullRecord());
}
BENCHMARK(BM_ReadFullRecord);

// Items no reader asks for, range(0) of them (about 15 bytes each).
void BM_ReadRecordOfUnknownItems(benchmark::State& state) {
  std::string record;
  for (int i = 0; i < state.range(0); i++) record += "junk" + std::to_string(i) + ": noise ,";
  record += "id:77,pos-x:3,pos-y:4,";
  readRecord(state, record);
}
BENCHMARK(BM_ReadRecordOfUnknownItems)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A path of range(0) nodes.
void BM_ReadLongPath(benchmark::State& state) {
  std::string record = "path:";
  for (int i = 0; i < state.range(0); i++) record += std::to_string(i % 80) + ".5 " + std::to_string(-i) + "|";
  record += ",";
  readRecord(state, record);
}
BENCHMARK(BM_ReadLongPath)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Bounded by the interest limit: as cheap as a count of one hundred.
void BM_ReadHugeEventCount(benchmark::State& state) {
  readRecord(state, "event_count:2000000000,event_name[0]:Alarm,");
}
BENCHMARK(BM_ReadHugeEventCount);

void BM_WriteFullRecord(benchmark::State& state) {
  startEngine();
  auto* p_o = new zp::Object();
  p_o->deserialize(fullRecord());
  for (auto _ : state) benchmark::DoNotOptimize(p_o->serialize("ALL"));
  zp::WorldManager::getInstance().markForDelete(p_o);
}
BENCHMARK(BM_WriteFullRecord);

}  // namespace

BENCHMARK_MAIN();
