#include "audiofile/XAudioFileStatistcs.h"
