#include "tests/support/SimulatedMachine.h"

#include <stdexcept>

#include "Common/text/Convert.h"
#include "tests/support/Sandbox.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/ImportTable.h"
#include "tests/support/sim/Machine.h"

namespace {

std::vector<sim::TAnswer> AllAnswers() {
  std::vector<sim::TAnswer> answers;
  for (const auto side :
       {sim::WmiAnswers, sim::FirmwareAnswers, sim::DeviceAnswers, sim::SetupApiAnswers, sim::DisplayAnswers,
        sim::RegistryAnswers, sim::ServiceAnswers, sim::AdapterAnswers, sim::ClockAnswers}) {
    answers.insert(answers.end(), side().begin(), side().end());
  }
  return answers;
}

}  // namespace

std::unique_ptr<CSimulatedMachine> CSimulatedMachine::FromFile(const CStringW& path) {
  return std::make_unique<CSimulatedMachine>(GetFile(path));
}

CSimulatedMachine::CSimulatedMachine(std::string_view json) {
  const std::optional<CJsonView> description = CJsonView::Parse(json);
  if (!description) throw std::runtime_error("a machine is described in JSON");
  m_machine = std::make_unique<sim::CMachine>(*description);
  sim::CheckWmi(*m_machine);
  sim::SetMachine(m_machine.get());
}

CSimulatedMachine::~CSimulatedMachine() {
  m_patches.clear();
  sim::SetMachine(nullptr);
}

void CSimulatedMachine::Attach(HMODULE module) {
  static const std::vector<sim::TAnswer> answers = AllAnswers();
  m_patches.push_back(std::make_unique<sim::CImportPatch>(module, answers));
}

void CSimulatedMachine::StartRecording() { m_machine->StartRecording(); }

std::vector<sim::TAnsweredCall> CSimulatedMachine::AnsweredCalls() const { return m_machine->AnsweredCalls(); }

std::vector<sim::TKeyOpening> CSimulatedMachine::KeyOpenings() const { return m_machine->KeyOpenings(); }

long CSimulatedMachine::LiveComObjects() { return sim::LiveWmiObjects(); }

CAttachedMachine::CAttachedMachine(const CStringW& path) : CAttachedMachine(GetFile(path)) {}
