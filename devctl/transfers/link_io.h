// Frame exchanges of the transfers. Unlike the short operations these judge every send: a link
// that drops in the middle of a streamed image is seen at the next frame, not after a time-out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devctl/qel.h"
#include "frame/frame.h"

namespace qel::transfers {

// One transfer's frame buffer: every frame of the transfer is built into it, so streaming an
// image of thousands of blocks allocates nothing per frame.
class FrameBuffer {
  public:
    // Builds a frame around `payload` (at most one block) and sends it with one write call.
    uint32_t Send(SessionBlock& session, uint8_t head, std::span<const uint8_t> payload = {});
    // Sends a full data frame; a block shorter than 512 bytes is padded with 0xFF.
    uint32_t SendBlock(SessionBlock& session, uint8_t head, std::span<const uint8_t> block);

  private:
    std::array<uint8_t, frame::kDataFrameSize> bytes_{};
};

// Sends a request and reads its answer of fixed length: 0 or the first link failure.
uint32_t Exchange(SessionBlock& session, FrameBuffer& frames, uint8_t code,
                  std::span<const uint8_t> payload, std::span<uint8_t> answer);

// CMD_NEXT, then an item of the length its header gives (at most `buffer`); `size` gets the
// frame length. A length field beyond the buffer is a communication failure.
uint32_t PullItem(SessionBlock& session, std::span<uint8_t> buffer, size_t& size);
// CMD_NEXT, then an item read whole with one read call.
uint32_t PullFixedItem(SessionBlock& session, std::span<uint8_t> item);

// The one-byte slot argument of the image requests: the gang writer keeps an image per setting
// slot, the single writer one image and takes no argument.
std::span<const uint8_t> ImageSlotPayload(const SessionBlock& session, uint8_t& storage);

}  // namespace qel::transfers
