#include "players/XAudioFilePlayerProcessorNormalizeToDLG.h"

XAudioFilePlayerProcessorNormalizeToDLG::~XAudioFilePlayerProcessorNormalizeToDLG() = default;
