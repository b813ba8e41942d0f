// The toolkit's frame and shape calls: the pointer sampled and the servo's steps run at a
// frame's start, each depth-buffer shape captured over the region that must be covered
// and said in the journal, the frame's surfaces published at its end, and the servo's
// holds and recorded steps written out meanwhile.
#include "session/Toolkit.h"

namespace simhaptics {

void Toolkit::beginFrame() {
    state.session.surfaces.beginFrame();
    // The pointer is read while the client's GL context is current, before the frame's
    // steps run under the frame clock.
    Session &session = state.session;
    if (session.clock && session.pointerStylus) {
        const PointerSample sample = session.pointer.sample();
        session.exchange->publishPointer(sample);
        if (session.region) session.region->pointerSampled(sample, session.mapping);
    }
    if (session.clock) session.clock->frame();
    journalHolds();
    drainRecording();
}

void Toolkit::endFrame() {
    state.session.surfaces.publish(*state.session.exchange);
    if (state.session.region) state.session.region->frameEnded();
    drainRecording();
}

void Toolkit::beginShape(HLenum type, HLuint shape) {
    state.session.depthShapeOpen = type == HL_SHAPE_DEPTH_BUFFER;
    state.session.shapeId = shape;
}

void Toolkit::endShape() {
    Session &session = state.session;
    const bool depthShape = session.depthShapeOpen;
    session.depthShapeOpen = false;
    if (!depthShape) return;
    SurfacePool &pool = session.surfaces;
    ViewBox cover;
    if (session.region) cover = session.region->cover(session.exchange->device(), session.mapping);
    DepthSurface captured = session.capture.capture(session.shapeId, pool.previous(session.shapeId),
                                                    pool.room(session.shapeId, *session.exchange),
                                                    session.region ? &cover : nullptr);
    const Unrenderable &beyond = session.capture.lastUnrenderable();
    const DepthSurface::Region &read = captured.region();
    JournalLine line("surface");
    line.count(session.shapeId);
    if (beyond.found)
        line.word("refused: a drawable of")
            .count(beyond.width)
            .word("x")
            .count(beyond.height)
            .word("pixels, larger than the GL renders:")
            .count(beyond.mostWidth)
            .word("x")
            .count(beyond.mostHeight);
    else
        line.fixed(captured.coverage())
            .fixed(captured.zMin())
            .fixed(captured.zMax())
            .count(read.column)
            .count(read.row)
            .count(read.columns)
            .count(read.rows);
    state.journal.write(line);
    pool.keep(std::move(captured));
}

void Toolkit::drainRecording() {
    if (state.session.recording) state.session.recording->drain();
}

// One line for each time the servo began to hold the contact, as the servo's state says.
void Toolkit::journalHolds() {
    Session &session = state.session;
    const DeviceState device = session.exchange->device();
    if (device.holds == session.holdsJournaled) return;
    JournalLine line("hold");
    line.count(static_cast<long long>(device.lastHold))
        .word("ms: the stylus is outside the captured region; contact and proxy held until a "
              "capture covers it");
    const std::uint64_t more = device.holds - session.holdsJournaled - 1;
    if (more > 0) line.word("(after").count(static_cast<long long>(more)).word("more)");
    state.journal.write(line);
    session.holdsJournaled = device.holds;
}

} // namespace simhaptics
