# Journeys: the built program, started as `./dev.sh run` starts it, on a virtual display of its own
# (Xvfb), driven through the window system (XTest) and read back from the screen. Each journey is
# one ctest entry (tarnvale_add_journey below), skipped where Xvfb is missing.
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(test_journeys PRIVATE X11::X11 X11::Xext X11::Xtst ZLIB::ZLIB)
# A sanitized program runs several times slower: every wait's deadline grows at least by the same
# factor as the entries' hang guard (its still spells by the pace the journey measures).
set(journey_wait_scale 1)
if(TARNVALE_SANITIZE)
  set(journey_wait_scale ${TARNVALE_SANITIZED_TIME_SCALE})
endif()
target_compile_definitions(test_journeys PRIVATE TARNVALE_PROGRAM="$<TARGET_FILE:tarnvale>"
                           TARNVALE_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins"
                           TARNVALE_JOURNEY_WAIT_SCALE=${journey_wait_scale})
add_dependencies(test_journeys tarnvale test_plugin_faultmovie)
# The test plug-ins a journey puts in the user's plug-in folder.
target_compile_definitions(test_journeys PRIVATE TARNVALE_TEST_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/plugin_modules")
# X11's headers define macros (Status, None, Bool) that would rewrite the other files of a batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/support/Journey.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# One entry per journey: `test` is the test's name in the suite Journey. Journeys start before
# everything else (each takes seconds, mostly the program's start-up). Their waits lengthen with
# the program's pace and with the time it waits for a processor: the hang guard leaves room for a
# busy machine.
function(tarnvale_add_journey name test)
  add_test(NAME journey_${name}
    COMMAND sh -c "command -v Xvfb >/dev/null 2>&1 || exit 77; exec '$<TARGET_FILE:test_journeys>' --gtest_filter=Journey.${test}")
  tarnvale_window_entry(journey_${name} 600 COST 200000)
endfunction()

tarnvale_add_journey(palettes_stay PalettesStayOverTheViewAfterTheSplashAndADrag)
tarnvale_add_journey(popups_drawn EveryPaletteOptionPopupOpensWithAllItsItemsDrawn)
tarnvale_add_journey(editing CreateSelectDragResizeTurnAndUndoInTheView)
tarnvale_add_journey(keys KeysReachTheWindowWithoutAClickAndEscTogglesThePicture)
tarnvale_add_journey(render_matches TheWindowRendersThePictureTheRendererMakesOfTheSavedDocument)
tarnvale_add_journey(reopen ADocumentSavedUnderATypedPathOpensAgainWithTheSameObjectsAndPicture)
tarnvale_add_journey(time_room TheTimeRoomOpensInTheMiddleOverTheDocumentArea)
tarnvale_add_journey(nano_editor ACameraDragInNanoEditModeShowsTheSceneInTheNanoEditor)
tarnvale_add_journey(material_editor TheMaterialEditorNamesItsChannelsRendersItsPreviewAndShowsItsHelpLine)
tarnvale_add_journey(no_editor EditObjectOnAnObjectWithoutAnEditorSaysSoInItsOwnWords)
tarnvale_add_journey(deep_texture TheDeepTextureEditorFillsItsDialog)
tarnvale_add_journey(lights EveryNewLightLightsTheGroundInTheRender)
tarnvale_add_journey(realtime_background TheRealtimeViewClearsToTheBackgroundTheDisplayPaletteChose)
tarnvale_add_journey(typed_paths DocumentAndRenderGoWhereTheTypedPathsPoint)
tarnvale_add_journey(open_failures FilesThatCannotBeOpenedSayWhichAndWhyOnScreen)
tarnvale_add_journey(picture_typed APictureTextureLoadsFromATypedPath)
tarnvale_add_journey(docs TheMainWindowsOpenAsTheReadmeShowsThem)
tarnvale_add_journey(movie_typed AMovieGoesToATypedPathAndTheWholeAnimationWaitsForALength)
tarnvale_add_journey(terrain_editor TheTerrainEditorClosesByOkCancelEnterAndEscAndKeepsTheEditAsOneUndo)
tarnvale_add_journey(dialogs TheEditingDialogsCloseByOkCancelReturnAndEscape)
tarnvale_add_journey(object_dialogs TheObjectsAndTimeDialogsCloseByOkCancelReturnAndEscape)
tarnvale_add_journey(render_dialogs TheRenderDialogsCloseByCancelAndEscape)
tarnvale_add_journey(editors TheObjectEditorsCloseByOkCancelReturnAndEscape)
tarnvale_add_journey(failed_opens CreateRenderAndClearStillAnswerAfterFilesFailToOpen)
tarnvale_add_journey(readme_road TheReadmesSkyAndAnimationStepsDoWhatItSays)
# The sky dialogs, the preset libraries, the deep texture editor and the colour picker.
tarnvale_add_journey(skyfog_editor TheSkyAndFogEditorClosesEveryWayAndOnlyOkKeepsItsChange)
tarnvale_add_journey(sky_presets TheSkyPresetsCloseEveryWayAndOnlyOkAppliesTheChosenSky)
tarnvale_add_journey(preset_dialogs ThePresetLibrariesAndTheDeepTextureEditorCloseEveryWay)
tarnvale_add_journey(colour_picker TheColourPickerClosesEveryWayAndOnlyOkKeepsTheColour)
tarnvale_add_journey(shipped_library TheShippedLibraryShowsNamedPreviewedPresetsAndApplyingOneChangesTheRender)

# The scene's editing dialogs closed every way, their edits kept by "ok" and Return only, and the
# small prompts.
tarnvale_add_journey(camera_editor TheCameraEditorClosesEveryWayAndOnlyOkKeepsTheTypedViewAngle)
tarnvale_add_journey(transform_editor TheTransformDialogClosesEveryWayAndOnlyOkScalesTheSelectionAsOneUndo)
tarnvale_add_journey(family_editor TheFamilyDialogClosesEveryWayAndOnlyOkGivesTheChosenFamily)
tarnvale_add_journey(replicate_note TheReplicateDialogSaysItOpensInTheFieldUsedLast)
tarnvale_add_journey(kept_settings TheAttributesAndDocumentSetupKeepAnOkEditAndDropACancelledOne)
tarnvale_add_journey(mesh_camera_editors ThePolygonSmoothingAndMainCameraEditorsClose)
tarnvale_add_journey(prompts TheRevertAndSavePromptsCloseEveryWayAndOnlyTheirAnswerActs)
tarnvale_add_journey(render_report TheRenderReportClosesByOkReturnAndEscape)
# The small prompts: add and delete preset, replace movie, the picture rename.
tarnvale_add_journey(preset_prompts TheAddAndDeletePresetPromptsCloseEveryWayAndOnlyTheirAnswerActs)
tarnvale_add_journey(replace_movie TheReplaceMovieQuestionClosesEveryWayAndOnlyItsReplaceReplacesTheFile)
tarnvale_add_journey(picture_rename ThePictureRenamePromptClosesEveryWayAndOnlyItsOkRenames)

# Preset files: what looking at the libraries writes, and failures that name their file.
tarnvale_add_journey(preset_files LookingAtPresetCategoriesCopiesNothingAndAnUnreadableOwnFileLeavesTheShippedOnesShown)
tarnvale_add_journey(preset_files_unread TheTimeRoomAndTheSkyPresetsNameTheUsersFileTheyCannotRead)
tarnvale_add_journey(unreachable_files TheFileDialogTellsALinkLoopAndAPartMissingFromADocument)
tarnvale_add_journey(faulting_plugin AFaultingPlugInIsNamedOnceAndRenderToDiskGoesOnWithTheOthers)
# The control palette's render options: the tick on the document's own choice, each choice doing
# what its caption says.
tarnvale_add_journey(render_menu_aa TheRenderMenuShowsAndSetsTheDocumentsAntiAliasing)
tarnvale_add_journey(render_menu_partition EachPartitionChoiceIsTickedAndRendersTheSamePicture)
tarnvale_add_journey(render_menu_sizes EachPictureSizeOfTheRenderMenuGivesTheSizeItsCaptionNames)
# Time: play at the frame rate, the time buttons, the camera keys and their undo.
tarnvale_add_journey(time_play PlayShowsATwoSecondAnimationForTwoSeconds)
tarnvale_add_journey(time_camera_keys CtrlArrowsTurnTheViewByStepsAndStayWithinOneTurn)
tarnvale_add_journey(time_turn_undo CtrlZAfterACameraTurnByKeysTakesBackTheTurnNotTheEditBeforeIt)
tarnvale_add_journey(time_dot_recall AMemoryDotBringsBackItsViewAfterTheViewTurnedByKeys)
tarnvale_add_journey(time_match_camera DirectorToCameraPutsATypedMainCameraAtTheDirectorsEyeAsOneUndo)
tarnvale_add_journey(time_track_target TrackingATargetFromTheCameraEditorAimsTheViewAtOnce)
# The terrain editor's tools: what a click, a drag or a held press does to the terrain's map.
tarnvale_add_journey(terrain_raise_noise ClicksOnRaiseLowerAndBasicNoiseNeverFlattenAndNoiseShowsOnAnyTerrain)
tarnvale_add_journey(terrain_crop CropKeepsTheFramedDetailAndPutsTheFrameAway)
# Controls that must answer: palette keys, the material editor's panel and buttons, the family
# swatch, a camera pad dragged through XTest, the picture list dialog on its own.
tarnvale_add_journey(palette_keys CtrlDigitsShowAndHideTheSixPalettes)
tarnvale_add_journey(transform_panel TheTransformPanelGoesByItsOkAndByReturnAndTheEditorStays)
tarnvale_add_journey(material_buttons TheMaterialEditorsButtonsStayDrawnAfterUse)
tarnvale_add_journey(material_reopened TheMaterialEditorsPreviewShowsItsObjectEachTimeItOpens)
tarnvale_add_journey(family_swatch TheFamilySwatchShowsThePickersColourAfterItsOk)
tarnvale_add_journey(camera_pad ACameraPadDragMovesTheCameraByTheDraggedAmount)
tarnvale_add_journey(palette_toggles TheControlPalettesTogglesTurnBackOffAfterThePointerLeftThePalette)
tarnvale_add_journey(picture_list OkInPictureTexturesDressesTheSelectionAndTheObjectsMadeAfter)
# Render to disk onto names that are no plain file: a pipe, a symbolic link.
tarnvale_add_journey(disk_pipe RenderToDiskRefusesAPipeInTheSaveDialogAndGoesOnAnswering)
tarnvale_add_journey(disk_link RenderToDiskThroughALinkKeepsItsPictureUntilTheNewOneIsWhole)
tarnvale_add_journey(movie_options MakeMovieOptionsIsGreyedWithItsReasonWhenTheFormatHasNone)
# Work that must not be lost: type-ahead at the save prompt, preferences, typed names, pictures.
tarnvale_add_journey(type_ahead KeysTypedBeforeTheSavePromptShowedDoNotAnswerIt)
tarnvale_add_journey(type_on APathTypedOnIntoTheSavePromptLetsNoChangeGo)
tarnvale_add_journey(unusable_prefs APreferencesFileThatCannotBeUsedIsNamedAtStartAndKept)
tarnvale_add_journey(spread_kept OpeningAScenePreservesTheSpreadLayoutAndThePreferencesFile)
tarnvale_add_journey(spread_first_run TheSpreadLayoutChosenOnAFirstRunIsThereAtTheNextStart)
tarnvale_add_journey(pictures16 SixteenBitTiffAndPsdPicturesLoadIntoThePictureTexturesEditor)
# The sky in renders: preset and default clouds, the sun against a turned camera, the night
# preset.
tarnvale_add_journey(sky_preset_clouds SkyPresetCloudsShowInTheRender)
tarnvale_add_journey(sun_and_tilt TheSunMovesInThePictureWhenTheCameraTilts)
tarnvale_add_journey(sky_preset_reopen ASkyPresetSavedAndOpenedAgainRendersTheSamePicture)
tarnvale_add_journey(shared_file ASaveAsksBeforeReplacingWhatAnotherCopySavedThere)
tarnvale_add_journey(undo_after_camera CtrlZAfterTheCameraEditorLeavesTheOlderEditAsItIs)
tarnvale_add_journey(undo_after_del_key CtrlZAfterDelKeyLeavesTheOlderEditAsItIs)
tarnvale_add_journey(moonlit_night TheMoonlitNightShowsStarsAndALitLandscape)
tarnvale_add_journey(default_clouds TheDefaultSkysCloudLayersShowCloudsInTheirPreviewsAndTheRender)
# Play: the time buttons' looks after use (the palette and an editor's strip), the time room's
# play in real time, its built-in velocity curves without the shipped curves file, a track
# without ease drawn as the straight line, and a time set by the step keys
# or typed in Animation Setup showing the scene at that time.
tarnvale_add_journey(play_look PlayAndTheTimeButtonsLookAsBeforeOnceThePointerHasLeftThem)
tarnvale_add_journey(play_strip_look TheMaterialEditorsTimeButtonsLookAsBeforeOnceThePointerHasLeftThem)
tarnvale_add_journey(play_room_pace TheTimeRoomPlaysATwoSecondAnimationForTwoSeconds)
tarnvale_add_journey(play_curves TheTimeRoomKeepsItsBuiltInCurvesWithoutTheShippedCurvesFile)
tarnvale_add_journey(play_linear_curve TheTimeRoomDrawsATrackWithoutEaseAsTheStraightDiagonal)
tarnvale_add_journey(play_step_keys ATimeSetByKeysOrTypedShowsTheSceneAtThatTimeWithAutoKeyOff)
# A document larger than the screen (its view; its palettes' tabs clear of the menu bar), and the
# terrain editor's Erode as a click and a held press.
tarnvale_add_journey(large_document ADocumentWiderThanTheScreenStillShowsItsScene)
tarnvale_add_journey(large_document_tabs ALargeDocumentsPaletteTabsStayBelowTheMenuBarAndAnswer)
tarnvale_add_journey(terrain_erode ErodeShowsOnAClickAndAHeldPressKeepsTheSurface)
# Keys and help lines: a number on its way stays as typed until its field is left; a colour
# swatch's help line names the colour picker's Alt+click.
tarnvale_add_journey(keys_on_the_way ANumberOnItsWayInTheSkyAndFogEditorStaysAsTypedUntilItsFieldIsLeft)
tarnvale_add_journey(keys_swatch_help TheMaterialEditorsColourSwatchSaysOnItsHelpLineHowToReachTheColourPicker)
tarnvale_add_journey(keys_spare_codes DigitsTypedThroughKeysTheKeyboardMapLacksReachTheField)
# The real-time view: what a press takes over filled surfaces, handles that go with a dragged
# object, the image mode button's icon.
tarnvale_add_journey(realtime_pick_front InTheFilledRealtimeViewAPressTakesTheTerrainInFrontOfTheSelectedGround)
tarnvale_add_journey(realtime_drag_marks ADraggedObjectKeepsItsHandlesInTheWireframeAndWithWindowMarks)
tarnvale_add_journey(realtime_mode_icon AfterWireframeOnlyTheImageModeButtonShowsTheWireframeIconAgain)
# Space + drag pans the view one to one, shown while the button is held.
tarnvale_add_journey(view_pan SpaceDragPansTheViewWithThePointerWhileTheButtonIsHeld)
# The moon's phase: the sky & fog editor's disc against the render; a night sky in the nano
# preview.
tarnvale_add_journey(moon_phase TheRenderedMoonShowsThePhaseTheEditorsDiscShows)
tarnvale_add_journey(night_preview TheNanoPreviewShowsANightSkyAsDarkAsTheRender)
tarnvale_add_journey(pict_textures_ok PictureTexturesOkPutsThePictureOnTheSelectionAndUndoTakesItBack)
tarnvale_add_journey(names ADocumentNamedOutsideAsciiShowsItsNameLetterForLetter)
tarnvale_add_journey(picture_middle APictureOnAPlaneWithTheFirstMappingShowsWholeInTheMiddle)
# "ok" takes the number being typed, as Return does, in every dialog with number fields.
tarnvale_add_journey(typed_ok_scene OkTakesTheNumberBeingTypedInTheSceneDialogs)
tarnvale_add_journey(typed_ok_more OkTakesTheNumberBeingTypedInTheSkyDocumentAndTextureDialogs)
tarnvale_add_journey(typed_ok_disk OkTakesTheWidthBeingTypedInRenderToDisk)
tarnvale_add_journey(typed_ok_movie OkTakesTheEndTimeBeingTypedInMakeMovie)
# A large terrain rendered to disk after the save dialog refused a name.
tarnvale_add_journey(disk_terrain RenderToDiskOfALargeTerrainAfterARefusedNameRendersOn)
# Damaged writers tried with the writes the program asks for, named together in one message.
tarnvale_add_journey(damaged_writers DamagedWritersAreNamedInOneMessageAndRenderToDiskGoesOn)
tarnvale_add_journey(print_to_file PrintToFileRefusesNoCopiesSavesBesideTheDocumentAndSaysADiskIsFull)
# A movie writer that faults in the middle of a movie ends only the process it writes in.
tarnvale_add_journey(faulting_movie AMovieWriterThatFaultsMidMovieIsNamedAndTheProgramGoesOn)
# The main camera's options menu: each match item moves the camera its caption names.
tarnvale_add_journey(camera_match TheMainCamerasMatchItemsMoveTheCameraTheirCaptionsName)
tarnvale_add_journey(camera_name_look TheCameraEditorsNameLooksLikeTheFieldsThatOnlyShow)
tarnvale_add_journey(hand_over_dialog AFileStartedWithWhileTheFileDialogIsUpIsHandedOverAndOpensAfterIt)
tarnvale_add_journey(file_list_wheel TheFileDialogsListShowsItHoldsMoreAndScrollsWithTheWheel)
