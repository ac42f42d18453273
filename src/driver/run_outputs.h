// A run never writes over what it reads: every station's output names are
// compared with every input of the run before the first station starts.
#ifndef VORK_DRIVER_RUN_OUTPUTS_H_
#define VORK_DRIVER_RUN_OUTPUTS_H_

namespace vork {

// With the run list on KR(3) and the lists on KR(4), KR(6) and KR(7) open
// and not yet read: collects the inputs (the run list, the file list, the
// three lists, every file their entries name, the observed weather file of
// each station's site file) and the outputs of every station of the run list
// (NAME.OUT, .DLY, .ERR and their partial names), and throws RunError naming
// both files when an output is an input (the same file by device and inode,
// or, for files not yet there, the same path) or two outputs of different
// names are one file. Leaves every unit rewound. What cannot be read here is
// left for the run to report where it reaches it.
void CheckRunOutputs();

}  // namespace vork

#endif  // VORK_DRIVER_RUN_OUTPUTS_H_
