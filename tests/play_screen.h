// The play screen tests' fixture: a list played from its first level, the file name, the frames of one event.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "kit.h"
#include "play.h"

typedef std::vector<std::string> Rows;

class PlayScreen : public KitTest {
  protected:
    void TearDown() override {
        levelAllocFailAt(0);
        if (state.current != nullptr) {
            play::freeState(&state);
        }
        unloadLevel(first);
        first = nullptr;
        KitTest::TearDown();
    }

    // Plays a list from its first level; the file name buffer starts with text.
    void start(const std::vector<Level *> &levels, const char *name = "") {
        first = kitLinkLevels(levels);
        snprintf(fileName, sizeof fileName, "%s", name);
        ASSERT_TRUE(play::beginPlay(&state, first, first, kit.renderer, kit.atlas, kit.font, fileName));
    }

    Frame dialogFrame(bool question, const char *text) { return kitDialogFrame(kit, question, text); }

    // Sends one event; with a hook that keeps every frame presented meanwhile.
    bool send(SDL_Event event) {
        frames.clear();
        kitOnPresent([this]() { frames.push_back(kitLastFrame()); });
        bool redraw = play::handleEvent(&event, &state);
        kitOnPresent(nullptr);
        return redraw;
    }

    Level *first = nullptr;
    play::PlayState state{};
    char fileName[64] = {0};
    std::vector<Frame> frames;
};
