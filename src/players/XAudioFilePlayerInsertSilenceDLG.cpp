#include "players/XAudioFilePlayerInsertSilenceDLG.h"

XAudioFilePlayerInsertSilenceDLG::~XAudioFilePlayerInsertSilenceDLG() = default;
