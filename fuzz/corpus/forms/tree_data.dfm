object frmTree: TfrmTree
  object tvKunden: TTreeView
    Left = 16
    Top = 80
    Indent = 19
    TabOrder = 2
    OnChange = tvKundenChange
    Items.NodeData = {
      0301000000260000000000000000000000FFFFFFFFFFFFFFFF00000000000000
      00000000000104410062006300}
  end
  object ilKunden: TImageList
    Left = 352
    Top = 64
    Bitmap = {
      494C010101000800040010001000FFFFFFFFFF10FFFFFFFFFFFFFFFF424D3600}
  end
  object ActionList1: TActionList
    object actSave: TAction
      Caption = '&Speichern'
      ShortCut = 16467
      OnExecute = actSaveExecute
    end
  end
end
