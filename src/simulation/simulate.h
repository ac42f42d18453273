// The daily simulation of one station.
#ifndef VORK_SIMULATION_SIMULATE_H_
#define VORK_SIMULATION_SIMULATE_H_

namespace vork {

// Simulation state and accumulators to their start values; streams back to IX0.
void AINLZ();
// Every day from the begin date to 31 December of the last year: .DLY
// records, yearly tables, observed input, the missing-data record.
void BSIM();

}  // namespace vork

#endif  // VORK_SIMULATION_SIMULATE_H_
