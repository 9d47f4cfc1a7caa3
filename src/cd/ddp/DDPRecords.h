#pragma once
// The fixed-width records of a DDP 2.00 image set. Text fields are blank
// filled without a terminating zero; number fields are zero-padded digits.

#include <cstdint>

struct DDPID {
  char DDPID_[8];
  char UPC[13];
  char MSS[8];
  char MSL[8];
  char MED[1];
  char MID[48];
  char BK[1];
  char TYPE[2];
  char NSIDE[1];
  char SIDE[1];
  char NLAYER[1];
  char LAYER[1];
  char SIZ[2];
  char TXT[33];
};
static_assert(sizeof(DDPID) == 128);

struct DDPMSRecord {
  char MPV[4];
  char DST[2];
  char DSP[8];
  char DSL[8];
  char DSS[8];
  char SUB[8];
  char CDM[2];
  char SSM[1];
  char SCR[1];
  char PRE1[4];
  char PRE2[4];
  char PST[4];
  char MED[1];
  char TRK[2];
  char IDX[2];
  char ISRC[12];
  char SIZ[3];
  char DSI[17];
  char NEW[1];
  char PRE1NXT[4];
  char PAUSEADD[8];
  char OFS[9];
  char PAD[15];
};
static_assert(sizeof(DDPMSRecord) == 128);

struct PQDescriptorRecord {
  char SPV[4];
  char TRK[2];
  char IDX[2];
  char HRS[2];
  char MIN[2];
  char SEC[2];
  char FRM[2];
  char CB1[2];
  char CB2[2];
  char ISRC[12];
  char UPC[13];
  char TXT[19];
};
static_assert(sizeof(PQDescriptorRecord) == 64);

// Kept in memory for the CD-Text's TOC_INFO1 items, never written as such.
struct TOC_INFORecord {
  uint32_t numOfTracks;
  int8_t MM;
  int8_t SS;
  int8_t FR;
};
