#include "players/XAudioFilePlayerProcessorLoopByBPMDLG.h"

XAudioFilePlayerProcessorLoopByBPMDLG::~XAudioFilePlayerProcessorLoopByBPMDLG() = default;
