#pragma once
// Common base of the partitioned convolvers: push mode through Process, pull
// mode as a CSampleGiver pulling from a source of its own.

#include <cstdint>
#include <memory>

#include "dsp/AlignedFloats.h"
#include "dsp/CAlgorithmNotInPlace.h"
#include "dsp/CSampleGiver.h"

// Output block full, the rest of the input stored ahead.
constexpr OSStatus kDSPOutputFullInputStored = -10890;

class CPartitionedConvolver : public CAlgorithmNotInPlace, public CSampleGiver {
public:
  CPartitionedConvolver() = default;
  ~CPartitionedConvolver() override = default;

  using CAlgorithmNotInPlace::Process;

  // Short form: checks the channel count only.
  virtual OSStatus Initialization(uint16_t channels);
  virtual OSStatus Initialization(uint16_t channels, void* prms);
  // Not provided: fails with 'nilP'.
  virtual OSStatus InitializationVariant(uint16_t channels);
  virtual uint32_t GetSampleRate() const { return sampleRate_; }
  virtual void ReleaseBuffers();
  // A new response of the same partitioning; -50 when it does not fit.
  virtual OSStatus SetImpulseResponse(const float* const* response, uint32_t length) = 0;

  uint32_t NumOfRequiredFrames(uint32_t) override { return 0; }
  bool GetStateFlag() const { return state_; }

protected:
  // Base check of the short forms, reported under the base's text.
  OSStatus CheckChannels(uint16_t channels);
  // The loop of Give and Process: copies available output to out[c][offset ...],
  // computing the next block whenever it is used up; `in` null pulls from the source.
  OSStatus Stream(const float* const* in, uint32_t inFrames, uint32_t& consumed, float* const* out, uint32_t frames,
                  uint32_t offset, uint32_t& got);
  // Give of a checked model: frames pulled from the source into
  // buffers[c][offset ...].
  OSStatus GiveFrames(float* const* buffers, uint32_t frames, uint32_t offset, uint32_t& framesGot);
  // Process of a checked model: the input streamed through under the try-lock
  // (nothing on contention); input left when the output is full is stored
  // ahead (kDSPOutputFullInputStored), what could not be stored counted in
  // `leftover`.
  OSStatus ProcessFrames(const float* const* in, uint32_t inFrames, float* const* out, uint32_t outFrames,
                         uint32_t& framesProduced, uint32_t& leftover);
  virtual OSStatus ProcessNextBlock(const float* const* in, uint32_t inFrames, uint32_t& consumed) = 0;
  virtual OSStatus Fetch(const float* const* in, uint32_t inFrames, uint32_t& consumed) = 0;
  virtual uint32_t AvailableOutput() const = 0;
  virtual const float* OutputAt(uint16_t channel) const = 0;
  virtual void ConsumeOutput(uint32_t frames) = 0;
  virtual uint16_t StreamChannels() const = 0;
  // Loads window frames from `fill` up to `target`: from `in` after `consumed`,
  // or, without `in`, from `source`; once the input has ended the rest is
  // zero-padded and counted in `padded`. Adds to lastFetched_. -50 without
  // any input (logged under `where`).
  OSStatus FillWindow(float* const* window, uint16_t channels, uint32_t& fill, uint32_t target, const float* const* in,
                      uint32_t inFrames, uint32_t& consumed, CSampleGiver* source, bool& inputEnded, uint32_t& padded,
                      const char* where);

  // The per-channel window and output buffers (zeroed) with their pointer
  // tables, each pointer at the start of its buffer; throws 'nilP' when the
  // memory cannot be had.
  static void AllocateStreamBuffers(uint16_t channels, uint32_t windowFrames, uint32_t outputFrames,
                                    std::unique_ptr<AlignedFloats[]>& window, std::unique_ptr<AlignedFloats[]>& output,
                                    std::unique_ptr<float*[]>& windowPointers,
                                    std::unique_ptr<float*[]>& outputPointers);

  // Frames the last Fetch loaded, padding excluded.
  uint32_t lastFetched_ = 0;

  bool state_ = false;
  uint32_t sampleRate_ = 0;
  uint32_t reserved1_ = 0;
  uint32_t reserved2_ = 0;
};
